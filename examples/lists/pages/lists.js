// Page script of the list views demo: as the page opens, the file browser's
// folder text goes into holding registers 200-219 (two characters a
// register, the first in the low byte, zeros after the text).
var folder = "/var/setting/hmi";
for (var i = 0; i < 20; ++i) {
  var lo = 2 * i < folder.length ? folder.charCodeAt(2 * i) : 0;
  var hi = 2 * i + 1 < folder.length ? folder.charCodeAt(2 * i + 1) : 0;
  hmireg_set("x3" + ("0000" + (200 + i).toString(16)).slice(-4), lo + 256 * hi);
}
