#pragma once

#include "worker/json_record.h"

// Records of the connections, people and computers screens; their accessors come with them.
class AiConnection : public JsonRecord {
    using JsonRecord::JsonRecord;
};
class ConnectorInfo : public JsonRecord {
    using JsonRecord::JsonRecord;
};
class SeatUsers : public JsonRecord {
    using JsonRecord::JsonRecord;
};
class ChurchComputer : public JsonRecord {
    using JsonRecord::JsonRecord;
};
