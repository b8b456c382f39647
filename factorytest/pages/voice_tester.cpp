// Placeholder until the voice tests land.
#include "pages/voice_tester.h"

VoiceTester::VoiceTester(QWidget* parent) : PlaceholderPage(parent, "Label_1000106") {}
