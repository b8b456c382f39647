// Placeholder until the camera tests land.
#include "pages/camera_tester.h"

CameraTester::CameraTester(QWidget* parent) : PlaceholderPage(parent, "Label_1000109") {}
