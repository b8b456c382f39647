// Line assembly for the production page. Owns only the pending partial line
// as raw bytes, so a UTF-8 sequence split across two reads decodes whole.
// Knows nothing of phrases or views.
#include "pages/fixture_line_assembler.h"

QVector<FixtureLineAssembler::Piece> FixtureLineAssembler::Feed(const QByteArray& data) {
  QVector<Piece> pieces;
  QString detail;
  for (const char c : data) {
    const bool pairedLf = m_afterCr && c == '\n';
    m_afterCr = c == '\r';
    if (c == '\0' || pairedLf) continue;
    if (c == '\r' || c == '\n') {
      detail += QLatin1Char('\n');
      pieces.append({detail, true, QString::fromUtf8(m_pending)});
      detail.clear();
      m_pending.clear();
      continue;
    }
    detail += QLatin1Char(c);
    m_pending += c;
  }
  if (!detail.isEmpty()) pieces.append({detail, false, QString()});
  return pieces;
}

void FixtureLineAssembler::Reset() {
  m_pending.clear();
  m_afterCr = false;
}
