#pragma once

#include "http_message.h"
#include "service_options.h"

// The reply faults asked for on the command line: broken replies on chosen paths, and a status
// that comes late or never.
class Faults {
public:
    explicit Faults(const ServiceOptions& options) : options_(options) {}

    // The answer to `request`: the fault's, or else what `serve` gives, delayed when asked to.
    Answer answer(const HttpRequest& request, const std::function<Answer()>& serve) const;

private:
    const ServiceOptions& options_;
};
