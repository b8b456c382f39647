// Test host: answers the host page engine operations from tables of pages
// and elements and records each call. Never evaluates real scripts and never
// draws: drawing requests are only recorded.
#define HOSTIF_IMPLEMENTATION 1
#include "tests/hostif/test_host.h"

#include <cstdlib>
#include <cstring>

namespace paneltest {

namespace {
// g_active is the host that the extern "C" operations below answer from. It is guarded by its own
// mutex, apart from each host's mutex_.
std::mutex g_activeMutex;
TestHost *g_active = nullptr;
}  // namespace

// A new host replaces whichever host was active before it.
TestHost::TestHost() {
  std::lock_guard<std::mutex> lock(g_activeMutex);
  g_active = this;
}

// The active pointer is cleared only if it still points here, so destroying an older host leaves a
// newer active one in place.
TestHost::~TestHost() {
  std::lock_guard<std::mutex> lock(g_activeMutex);
  if (g_active == this) g_active = nullptr;
}

TestHost *TestHost::Active() {
  std::lock_guard<std::mutex> lock(g_activeMutex);
  return g_active;
}

HostPage *TestHost::AddPage(void *scriptContext) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Pages are held by unique_ptr so the returned pointer survives later push_backs.
  pages_.push_back(std::make_unique<HostPage>());
  pages_.back()->scriptContext = scriptContext;
  return pages_.back().get();
}

HtmlElement *TestHost::AddWidget(HostPage *page, const WidgetDef &def) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  nodes_.push_back(std::make_unique<Node>());
  Node *n = nodes_.back().get();
  HtmlElement &r = n->record;
  r.page = page;
  r.regAddr = def.regAddr;
  // The record's 16-bit fields get narrowed copies; WidgetDef values outside the int16_t range do
  // not survive.
  r.bitIndex = static_cast<int16_t>(def.bitIndex);
  r.safeAddr = def.safeAddr;
  r.safeValue = static_cast<int16_t>(def.safeValue);
  r.frameNum = static_cast<int16_t>(def.frameNum);
  r.stateNum = static_cast<int16_t>(def.stateNum);
  // The style is linked only when it carries something. A widget with neither font nor background
  // keeps a null style, which the accessors treat as absent.
  if (def.hasFont || def.hasBackground) {
    r.style = &n->style;
    if (def.hasFont) {
      n->fontRecord.font = def.font;
      n->fontRecord.textColor = def.textColor;
      n->style.fontRecord = &n->fontRecord;
    }
    if (def.hasBackground) {
      n->background.color = def.bkColor;
      n->style.background = &n->background;
    }
  }
  if (def.customImage) n->attributes[HOST_ATTR_CUSTOM_IMAGE] = def.customImage;
  // The widget must be registered before its params are added, because AddParam finds its parent
  // through NodeOf and returns null for an unknown element.
  byRecord_[&n->record] = n;
  for (const ParamDef &p : def.params) AddParam(&n->record, p);
  return &n->record;
}

// The parent must be an element made by this host, else nothing is added and null is returned. A
// child shares the parent's page and has bit index -1.
HtmlElement *TestHost::AddParam(HtmlElement *parent, const ParamDef &param) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Node *owner = NodeOf(parent);
  if (!owner) return nullptr;
  nodes_.push_back(std::make_unique<Node>());
  Node *n = nodes_.back().get();
  n->record.page = parent->page;
  n->record.bitIndex = -1;
  // A null name is stored as an empty string.
  n->name = param.name ? param.name : "";
  if (param.value) n->attributes[HOST_ATTR_VALUE] = param.value;
  if (param.text) {
    n->hasText = true;
    n->text = param.text;
  }
  // Children are non-owning pointers; nodes_ owns every node for the host's lifetime.
  owner->children.push_back(n);
  byRecord_[&n->record] = n;
  return &n->record;
}

void TestHost::SetScriptAnswers(int ran, int result) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  scriptRan_ = ran;
  scriptResult_ = result;
}

int TestHost::currentPage() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return currentPage_;
}

std::vector<HostCall> TestHost::calls() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A copy is returned, so the caller's view does not change with later calls.
  return calls_;
}

std::vector<std::string> TestHost::ops() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const HostCall &c : calls_) out.push_back(c.op);
  return out;
}

size_t TestHost::Count(const std::string &op) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  size_t n = 0;
  for (const HostCall &c : calls_) n += c.op == op ? 1 : 0;
  return n;
}

void TestHost::ClearCalls() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  calls_.clear();
}

void TestHost::Record(HostCall call) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  calls_.push_back(std::move(call));
}

// No lock is taken here; every caller already holds mutex_.
TestHost::Node *TestHost::NodeOf(const HtmlElement *e) const {
  auto it = byRecord_.find(e);
  return it == byRecord_.end() ? nullptr : it->second;
}

// Only direct children are searched, and the first one whose name matches wins.
HtmlElement *TestHost::FindChild(const HtmlElement *parent, const char *name) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Node *n = NodeOf(parent);
  if (!n || !name) return nullptr;
  for (Node *c : n->children)
    if (c->name == name) return &c->record;
  return nullptr;
}

const char *TestHost::Attribute(const HtmlElement *e, int id) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Node *n = NodeOf(e);
  if (!n) return nullptr;
  auto it = n->attributes.find(id);
  // The pointer refers to the node's stored string, which lives as long as the host unless that
  // attribute is overwritten.
  return it == n->attributes.end() ? nullptr : it->second.c_str();
}

const char *TestHost::Text(const HtmlElement *e) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Node *n = NodeOf(e);
  return n && n->hasText ? n->text.c_str() : nullptr;
}

// The handler is copied under the lock and then run without holding it. Without a handler, the
// SetScriptAnswers value (default 1) is returned.
int TestHost::ScriptRan(void *ctx, const char *text) {
  std::function<int(void *, const char *)> handler;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    handler = scriptHandler;
    if (!handler) return scriptRan_;
  }
  return handler(ctx, text);
}

int TestHost::ScriptResult(void *ctx, const char *text) {
  std::function<int(void *, const char *)> handler;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    handler = scriptHandler;
    if (!handler) return scriptResult_;
  }
  return handler(ctx, text);
}

int TestHost::SwitchTo(int page) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  currentPage_ = page;
  return page;
}

}  // namespace paneltest

using paneltest::HostCall;
using paneltest::TestHost;

namespace {
// Nothing is recorded when no host is active. Null text is stored as an empty string.
void Note(const char *op, const char *text, long number, const HtmlElement *e) {
  if (TestHost *h = TestHost::Active()) h->Record(HostCall{op, text ? text : "", number, e});
}
}  // namespace

extern "C" {

HtmlElement *htmlGetElementsByName(HtmlElement *element, const char *name) {
  Note("htmlGetElementsByName", name, 0, element);
  TestHost *h = TestHost::Active();
  return h ? h->FindChild(element, name) : nullptr;
}

const char *getElementAttributebyID(HtmlElement *element, int id) {
  Note("getElementAttributebyID", nullptr, id, element);
  TestHost *h = TestHost::Active();
  return h ? h->Attribute(element, id) : nullptr;
}

const char *GetDOMNodeTextChild(HtmlElement *element) {
  Note("GetDOMNodeTextChild", nullptr, 0, element);
  TestHost *h = TestHost::Active();
  return h ? h->Text(element) : nullptr;
}

void DrawNodeBkgByParent(uintptr_t hdc, HtmlElement *element) {
  // The device context is recorded as the call's number; drawing happens only through an optional
  // backgroundPainter.
  Note("DrawNodeBkgByParent", nullptr, static_cast<long>(hdc), element);
  TestHost *h = TestHost::Active();
  if (h && h->backgroundPainter) h->backgroundPainter(hdc, element);
}

int EvaluateJavaAttrScript(void *scriptContext, const char *text, int /*flags*/) {
  Note("EvaluateJavaAttrScript", text, 0, nullptr);
  TestHost *h = TestHost::Active();
  return h ? h->ScriptRan(scriptContext, text) : 0;
}

int EvaluateJavaAttrResultScript(void *scriptContext, const char *text, int /*flags*/, void * /*out1*/,
                                 void * /*out2*/) {
  Note("EvaluateJavaAttrResultScript", text, 0, nullptr);
  TestHost *h = TestHost::Active();
  return h ? h->ScriptResult(scriptContext, text) : 0;
}

int switchToPage(int page) {
  Note("switchToPage", nullptr, page, nullptr);
  TestHost *h = TestHost::Active();
  // With no active host, the requested page number is echoed back.
  return h ? h->SwitchTo(page) : page;
}

int showDlgByMainWindow(int page) {
  Note("showDlgByMainWindow", nullptr, page, nullptr);
  return page;
}

void *mycalloc(size_t n) {
  Note("mycalloc", nullptr, static_cast<long>(n), nullptr);
  // A zero-size request is rounded up to one byte so a pointer is still returned. The memory is
  // zeroed and released with free.
  return calloc(1, n ? n : 1);
}

}  // extern "C"
