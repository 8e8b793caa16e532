#pragma once

#include <qcoro/qcorotask.h>

class AudioInputPicker;
class QWidget;

// The "Audio input" dialog over `parent`, holding `picker`; ends when it is closed.
QCoro::Task<> showAudioInput(QWidget* parent, AudioInputPicker* picker);
