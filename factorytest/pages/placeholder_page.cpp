// Shows the translated title of a test whose page is still to come. Holds no
// resources, so it can be built and dropped freely.
#include "pages/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "veko_translator.h"

PlaceholderPage::PlaceholderPage(QWidget* parent, const char* titleKey) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 20, 40, 20);
  auto* title = new QLabel(VekoTranslator::Translate(QString::fromLatin1(titleKey)), this);
  title->setObjectName(QStringLiteral("titleLabel"));
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
}
