// Turns the bytes of the fixture's console into what the production page
// shows: the text of every byte for the detail view, and the complete lines
// for the phrase search.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class FixtureLineAssembler {
 public:
  // One stretch of received text, in arrival order.
  struct Piece {
    QString detail;   // what the detail view shows for these bytes
    bool lineEnded;   // the stretch ends a line; line holds it
    QString line;     // the complete line without its line end (UTF-8 decoded)
  };

  // Feeds one received chunk. A line ends at LF, at CR, or at CR LF (also
  // when CR and LF arrive in different chunks). NUL bytes are left out of
  // both the detail text and the line; every other byte shows in the
  // detail text as one Latin-1 character, line ends as one "\n".
  QVector<Piece> Feed(const QByteArray& data);
  // Drops the pending partial line (a new board starts clean).
  void Reset();
  const QByteArray& Pending() const { return m_pending; }

 private:
  QByteArray m_pending;     // bytes of the line not yet ended
  bool m_afterCr = false;   // the last byte seen was CR: a following LF is its pair
};
