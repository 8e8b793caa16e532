/*
 * Two display-only views that follow a Readiness and take no input. Each builds its icon and label
 * once in the constructor, which ends in setReadiness; later calls only switch visibility and, for
 * the listening line, the text.
 */
#include "views/readiness_status.h"

#include "views/common.h"
#include "views/readiness_icon.h"
#include "views/readiness_parts.h"

#include <QHBoxLayout>
#include <QLabel>

ReadinessChecking::ReadinessChecking(const Readiness& readiness, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("readiness-checking"));
    readinessParts::paintPanel(this, "quiet");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto* text = plainLabel(QStringLiteral("Checking…"), this);
    text->setObjectName(QStringLiteral("readiness-checking-text"));
    text->setFont(readinessParts::titleFont(text->font()));
    // The icon takes its size from this label's font, so it grows with the title type.
    row->addWidget(new ReadinessIcon(ReadinessIcon::Kind::checking, text, this));
    row->addWidget(text, 1);
    setReadiness(readiness);
}

void ReadinessChecking::setReadiness(const Readiness& readiness) {
    // The caption is fixed, so showing or hiding is the whole update.
    setShown(this, readiness.checking());
}

ReadinessListening::ReadinessListening(const Readiness& readiness, QWidget* parent)
    : QWidget(parent), text_(readinessParts::wrapping(this)) {
    setObjectName(QStringLiteral("readiness-listening"));
    // Set on the parent rather than on the label, so that the icon beside it is covered as well.
    setProperty("tone", "muted"); // its text and its icon alike
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    text_->setObjectName(QStringLiteral("readiness-listening-text"));
    text_->setProperty("role", "small");
    row->addWidget(new ReadinessIcon(ReadinessIcon::Kind::listening, text_, this));
    row->addWidget(text_, 1);
    setReadiness(readiness);
}

void ReadinessListening::setReadiness(const Readiness& readiness) {
    // No value hides the line and also empties the label, so an old text does not linger in it.
    const std::optional<QString> line = readiness.listening();
    setShown(this, line.has_value());
    setTextIfChanged(text_, line.value_or(QString()));
}
