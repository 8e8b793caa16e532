#pragma once

#include "screens/account_card.h"
#include "screens/schedule_card.h"
#include "screens/settings_section.h"

#include <qcoro/qcorotask.h>

class AppState;
class AudioInputPicker;

// The cards' wiring: what each card shows, read from the state, and what it asks, sent to the
// state. The main screen presents these; tests present them to a card of their own.

// The audio input picker on the connected service; after each change it has readiness checked
// again. The settings card and the audio input dialog both show one.
AudioInputPicker* makeAudioInputPicker(AppState& state);
// The help card's copy. The state stays while the report is gathered, whatever happens to the
// screen.
QCoro::Task<> copyDiagnostics(AppState& state);
// The schedule card's calls to the service, and what it shows of the state.
ScheduleCard::Actions scheduleActions(AppState& state);
ScheduleCard::Inputs scheduleInputs(const AppState& state);
// What the account card shows of the state.
AccountCard::Inputs accountInputs(const AppState& state);
// What the settings cards show of the state.
SettingsSection::Inputs settingsInputs(const AppState& state);
