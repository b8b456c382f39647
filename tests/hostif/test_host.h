// A stand-in for the host page engine: pages and elements built from small
// tables, the nine host operations answered from them, and every call
// recorded so a test can check what the libraries asked the host to do.
//
// One TestHost is active at a time (the operations are plain C functions);
// constructing one makes it the active host, destroying it leaves no host.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hostif/host_page_engine.h"

namespace paneltest {

// One recorded call of a host operation.
struct HostCall {
  std::string op;                         // operation name, e.g. "switchToPage"
  std::string text;                       // name, script text or attribute id as text
  long number = 0;                        // page number, attribute id or byte count
  const HtmlElement *element = nullptr;   // element passed, if any
};

// A parameter child of a widget: found by name, value = attribute 123,
// text = text content.
struct ParamDef {
  const char *name;
  const char *value = nullptr;
  const char *text = nullptr;
};

// A widget element: the record fields the libraries read, its custom image
// (attribute 110) and its parameters.
struct WidgetDef {
  uint32_t regAddr = 0;
  int bitIndex = -1;
  uint32_t safeAddr = 0;
  int safeValue = 0;
  int frameNum = 0;
  int stateNum = 0;
  const char *customImage = nullptr;
  bool hasFont = false;
  uintptr_t font = 0;
  uint32_t textColor = 0;
  bool hasBackground = false;
  uint32_t bkColor = 0;
  std::vector<ParamDef> params;
};

class TestHost {
 public:
  TestHost();
  ~TestHost();
  TestHost(const TestHost &) = delete;
  TestHost &operator=(const TestHost &) = delete;

  // The active host, or null.
  static TestHost *Active();

  // A page with the given script context (any tag the test likes).
  HostPage *AddPage(void *scriptContext);
  // A widget element on page built from def, with its parameter children.
  HtmlElement *AddWidget(HostPage *page, const WidgetDef &def);
  // One more parameter child.
  HtmlElement *AddParam(HtmlElement *parent, const ParamDef &param);

  // Script evaluation answers: ran (EvaluateJavaAttrScript) and the numeric
  // result (EvaluateJavaAttrResultScript). A handler, when set, decides.
  void SetScriptAnswers(int ran, int result);
  std::function<int(void *ctx, const char *text)> scriptHandler;
  // Draws the page under an element (DrawNodeBkgByParent); nothing when unset.
  std::function<void(uintptr_t hdc, HtmlElement *element)> backgroundPainter;

  int currentPage() const;
  std::vector<HostCall> calls() const;
  std::vector<std::string> ops() const;  // operation names in call order
  size_t Count(const std::string &op) const;
  void ClearCalls();

  // Used by the C operations.
  void Record(HostCall call);
  HtmlElement *FindChild(const HtmlElement *parent, const char *name) const;
  const char *Attribute(const HtmlElement *e, int id) const;
  const char *Text(const HtmlElement *e) const;
  int ScriptRan(void *ctx, const char *text);
  int ScriptResult(void *ctx, const char *text);
  int SwitchTo(int page);

 private:
  struct Node {
    HtmlElement record{};                    // what the libraries read
    HostStyle style{};
    HostFontRecord fontRecord{};
    HostBackground background{};
    std::string name;
    std::map<int, std::string> attributes;
    bool hasText = false;
    std::string text;
    std::vector<Node *> children;
  };
  Node *NodeOf(const HtmlElement *e) const;

  mutable std::recursive_mutex mutex_;
  std::vector<std::unique_ptr<HostPage>> pages_;
  std::vector<std::unique_ptr<Node>> nodes_;
  std::map<const HtmlElement *, Node *> byRecord_;
  std::vector<HostCall> calls_;
  int scriptRan_ = 1;
  int scriptResult_ = 0;
  int currentPage_ = 1;
};

}  // namespace paneltest
