// The database page. Uses a connection of its own (never the default one, so
// another user of QtSql is not disturbed) and binds every value instead of
// pasting it into the statement text (a translated name may hold a quote).
#include "pages/sql_tester.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QUuid>
#include <QVBoxLayout>

#include "veko_platform.h"
#include "veko_translator.h"
#include "veko_utility.h"

namespace {

// The field shows this path as written, while the file actually used is the rooted one from
// DatabaseFile().
const char kDatabaseFile[] = "/var/log/sqlite.db";

struct Student {
  int id;
  const char* nameKey;
  double score;
};
// Four rows with ids 1 to 4; the delete step removes id 3, so three rows remain to be shown.
const Student kStudents[] = {
    {1, "Label_1000407", 96}, {2, "Label_1000408", 98}, {3, "Label_1000409", 95}, {4, "Label_1000410", 94}};

QString Tr(const char* key) { return VekoTranslator::Translate(QString::fromLatin1(key)); }

// The field text shows the result, and the "ok" or "error" status goes on the same field.
void SetResult(QLineEdit* field, bool ok) {
  field->setText(Tr(ok ? "Label_1010001" : "Label_1010002"));
  VekoUtility::SetStatus(field, ok ? "ok" : "error");
}

}  // namespace

SqlTester::SqlTester(QWidget* parent)
    : QWidget(parent),
      m_connection(QStringLiteral("SqlTester-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_model(new QSqlQueryModel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 20, 40, 20);
  layout->setSpacing(20);
  auto* top = new QWidget(this);
  auto* grid = new QGridLayout(top);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(10);
  grid->addWidget(VekoUtility::FormLabel(Tr("Label_1000400"), 80, top), 0, 0);
  m_file = new QLineEdit(QString::fromLatin1(kDatabaseFile), top);
  m_file->setEnabled(false);
  grid->addWidget(m_file, 0, 1);
  auto* start = new QPushButton(Tr("Label_1000401"), top);
  start->setObjectName(QStringLiteral("btnSqlTest"));
  start->setFixedSize(80, 30);
  grid->addWidget(start, 0, 2);
  const char* rowKeys[] = {"Label_1000402", "Label_1000404", "Label_1000405"};
  // Pointers to the members let the loop create and store each of the three result fields.
  QLineEdit** fields[] = {&m_create, &m_insert, &m_delete};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(VekoUtility::FormLabel(Tr(rowKeys[i]), 80, top), i + 1, 0);
    *fields[i] = new QLineEdit(Tr("Label_1000403"), top);
    grid->addWidget(*fields[i], i + 1, 1, 1, 2);
  }
  layout->addWidget(top);
  auto* bottom = new QWidget(this);
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  auto* queryLabel = VekoUtility::FormLabel(Tr("Label_1000406"), 80, bottom);
  row->addWidget(queryLabel, 0, Qt::AlignTop);
  m_table = new QTableView(bottom);
  m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  row->addWidget(m_table);
  layout->addWidget(bottom);
  connect(start, &QPushButton::clicked, this, &SqlTester::OnStartSqlTest);
}

SqlTester::~SqlTester() { CloseDatabase(); }

QString SqlTester::DatabaseFile() const { return VekoRootedPath(QString::fromLatin1(kDatabaseFile)); }

void SqlTester::CloseDatabase() {
  // Detaching the table and clearing the model leaves no query using the connection when it is
  // removed below.
  m_table->setModel(nullptr);
  m_model->clear();
  if (!QSqlDatabase::contains(m_connection)) return;
  {
    // Passing false fetches the connection without opening it just to close it.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(m_connection);
}

void SqlTester::OnStartSqlTest(bool) {
  // Each run starts with no connection and no old file, so CREATE TABLE never meets a table from
  // an earlier run.
  CloseDatabase();
  m_create->setText(Tr("Label_1000013"));
  VekoUtility::SetStatus(m_create, "");
  const QString file = DatabaseFile();
  // The result of remove is not checked; if the old file stays, the CREATE TABLE meets the
  // existing table, fails, and all three fields show failure.
  if (QFileInfo::exists(file)) QFile::remove(file);

  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
  db.setDatabaseName(file);
  // The && skips CREATE TABLE when the open fails; either failure sets created to false.
  const bool created =
      db.open() && QSqlQuery(db).exec(QStringLiteral(
                       "CREATE TABLE t_student(id INT PRIMARY KEY NOT NULL,name TEXT NOT NULL,score REAL NOT NULL);"));
  if (!created) {
    // A failure here marks all three steps failed, since insert and delete cannot run.
    for (QLineEdit* field : {m_create, m_insert, m_delete}) SetResult(field, false);
    return;
  }
  SetResult(m_create, true);

  QSqlQuery insert(db);
  insert.prepare(QStringLiteral("INSERT INTO t_student VALUES(?, ?, ?);"));
  for (const Student& student : kStudents) {
    insert.addBindValue(student.id);
    insert.addBindValue(Tr(student.nameKey));
    insert.addBindValue(student.score);
    // The first failing insert stops the test; delete is marked failed as well because it never
    // ran.
    if (!insert.exec()) {
      SetResult(m_insert, false);
      SetResult(m_delete, false);
      return;
    }
  }
  SetResult(m_insert, true);

  QSqlQuery remove(db);
  remove.prepare(QStringLiteral("DELETE FROM t_student WHERE id=?;"));
  remove.addBindValue(3);
  if (!remove.exec()) {
    SetResult(m_delete, false);
    return;
  }
  SetResult(m_delete, true);
  // The model queries the rows left, ids 1, 2 and 4. It is set on the table only when every step
  // succeeded, so a failed run leaves the table empty.
  m_model->setQuery(QStringLiteral("SELECT * FROM t_student"), db);
  m_table->setModel(m_model);
}
