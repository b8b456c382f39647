// Page script of the demo plant page.
function onPump2() {
  print("demo: pump 2 switch -> " + hmireg_get("x10001"));
}
function onSpeed75() {
  print("demo: speed set to 75, mode automatic");
  hmireg_set("x30001", 2);
}
