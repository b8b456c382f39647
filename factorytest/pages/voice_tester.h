// Placeholder until the voice tests land: the page only names its test.
#pragma once

#include "pages/placeholder_page.h"

class VoiceTester : public PlaceholderPage {
  Q_OBJECT
 public:
  explicit VoiceTester(QWidget* parent);
};
