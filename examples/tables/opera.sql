-- The table the demo's table editor shows, with its first rows: on a panel
-- such tables come with the project; panelsim makes a fresh operation
-- database from this file before the runtime starts.
CREATE TABLE batches (
  id INTEGER PRIMARY KEY,
  product TEXT NOT NULL,
  qty INTEGER,
  weight REAL,
  state INTEGER   -- label group 1: 0 planned, 1 running, 2 done
);
INSERT INTO batches (id, product, qty, weight, state) VALUES
  (1, 'Pump housing', 120, 42.5, 2),
  (2, 'Gear wheel', 480, 3.2, 1),
  (3, 'Shaft', 60, 12.8, 0),
  (4, 'Flange', 240, 5.6, 0);
