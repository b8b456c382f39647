// Page script of the tables demo: as the page opens, the inputs of a new
// batch (the table editor's input registers, shown in the grid table) get
// a first record: product "Bearing" (string register 4X 64), quantity 90
// (HR 80), weight 7 (HR 81), state 0 planned (HR 82).
Hmiregs.SetReg(0, 0x0B, 0x40, "Bearing");
hmireg_set("x30050", 90);
hmireg_set("x30051", 7);
hmireg_set("x30052", 0);
