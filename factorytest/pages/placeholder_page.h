// A page that only names its test, for pages whose tests have not landed yet.
#pragma once

#include <QWidget>

class PlaceholderPage : public QWidget {
  Q_OBJECT
 public:
  PlaceholderPage(QWidget* parent, const char* titleKey);
};
