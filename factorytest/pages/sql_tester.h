// The database page: creates a fresh SQLite file, fills a small table,
// changes it and shows what is left.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QSqlQueryModel;
class QTableView;

class SqlTester : public QWidget {
  Q_OBJECT
 public:
  explicit SqlTester(QWidget* parent);
  ~SqlTester() override;

  QLineEdit* CreateField() const { return m_create; }
  QLineEdit* InsertField() const { return m_insert; }
  QLineEdit* DeleteField() const { return m_delete; }
  QSqlQueryModel* Model() const { return m_model; }
  // The file the test uses (under PANEL_ROOT).
  QString DatabaseFile() const;

 public slots:
  void OnStartSqlTest(bool checked);

 private:
  void CloseDatabase();

  const QString m_connection;  // this page's own connection name
  QSqlQueryModel* m_model;     // owned through the widget tree
  QLineEdit* m_file;           // the panel path, not editable
  QLineEdit* m_create;
  QLineEdit* m_insert;
  QLineEdit* m_delete;
  QTableView* m_table;
};
