#include "shell/home_page.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "toolkit/control.h"

namespace velnor {
namespace title_code {
namespace {

// Runs of consecutive characters with consecutive codes. Each code belongs to one character
// only, so the same rows read a code back.
struct CodeRun {
  uint8_t first, last;
  uint16_t code;
};

constexpr CodeRun kRuns[] = {
    {'0', '9', 0x0000},  {'A', 'Z', 0x000A},  {'a', 'z', 0x010A},  {' ', ' ', kBlank},
    {'!', '!', 0x004F},  {'"', '"', 0x0073},  {'#', '#', 0x0081},  {'$', '$', 0x007D},
    {'%', '%', 0x0080},  {'&', '&', 0x0082},  {'\'', '\'', 0x0072}, {'(', '(', 0x0060},
    {')', ')', 0x0061},  {'*', '*', 0x0065},  {'+', '+', 0x0068},  {',', ',', 0x0074},
    {'-', '-', 0x0069},  {'.', '.', 0x0075},  {'/', '/', 0x0029},  {':', ':', 0x007B},
    {';', ';', 0x007A},  {'<', '<', 0x0059},  {'=', '=', 0x006A},  {'>', '>', 0x0058},
    {'?', '?', 0x0050},  {'@', '@', 0x0049},  {'[', '[', 0x0062},  {']', ']', 0x0063},
    {'^', '^', 0x0192},  {'`', '`', 0x0191},  {'{', '{', 0x006C},  {'|', '|', 0x0190},
    {'}', '}', 0x0053},  {'~', '~', 0x0077},
};

const std::array<uint16_t, 256>& forward() {
  static const std::array<uint16_t, 256> table = [] {
    std::array<uint16_t, 256> t;
    t.fill(kBlank);
    for (const CodeRun& r : kRuns) {
      for (int c = r.first; c <= r.last; ++c) t[static_cast<size_t>(c)] = static_cast<uint16_t>(r.code + (c - r.first));
    }
    return t;
  }();
  return table;
}

}  // namespace

uint16_t codeOf(uint8_t ch) { return forward()[ch]; }

bool hasCode(uint8_t ch) { return ch == ' ' || forward()[ch] != kBlank; }

std::string held(const std::string& text, size_t length) {
  std::string out(length, ' ');
  for (size_t i = 0; i < length && i < text.size(); ++i) out[i] = charOf(codeOf(static_cast<uint8_t>(text[i])));
  return out;
}

char charOf(uint16_t code) {
  for (const CodeRun& r : kRuns) {
    if (code >= r.code && code <= r.code + (r.last - r.first)) return static_cast<char>(r.first + (code - r.code));
  }
  return ' ';
}

}  // namespace title_code

namespace {
constexpr uint8_t kClass = 0x80;
}  // namespace

HomePage::HomePage(ModuleContext& ctx)
    : link_(ctx.link),
      session_(ctx.session),
      connection_(ctx.connection),
      modules_(ctx.modules),
      titleBuffer_(kTitleLength, ' ') {
  auto& edit = tk::groupOn(*ctx.pages.TitleSheet, "GroupBox1", "Edit");
  CName = &edit.add<tk::Edit>("CName", "", kTitleLength);
  CName->layout.width = 180;
  // A character the camera has no code for is marked as soon as it is typed: it would be
  // written as a blank.
  CName->setAccepts([](const std::string& t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return title_code::hasCode(static_cast<uint8_t>(c)); });
  });
  // Enter in the title does what "Set" does, while "Set" can be pressed.
  CName->onEnter = [this] {
    if (SetTitle->enabled()) SetTitleClick();
  };
  SetTitle = &edit.add<tk::Button>("SetTitle", "Set");
  SetTitle->layout.newRow = false;
  SetTitle->onClick = [this] { SetTitleClick(); };
  TitlePos = &edit.add<tk::RadioGroup>("TitlePos", "", std::vector<std::string>{"UP", "DOWN"}, 2);
  TitlePos->onClick = [this] { TitlePosClick(); };
  TitleDisp = &edit.add<tk::RadioGroup>("TitleDisp", "Display", std::vector<std::string>{"OFF", "ON"}, 2);
  TitleDisp->onClick = [this] { TitleDispClick(); };
  TitleDisp->hide();

  // Replaces the push switch's stand-in whichever module came first; the key reply is one of
  // this page's rows.
  ctx.router.setReplyHandler("Trans_end_Cid", [this] { Trans_end_Cid(); });
  ctx.router.setPageRead("CidRead", [this] {
    if (!link_.Trans_chk()) return;
    // A page read is always the full chain. A write's short re-read that an error reply or a
    // page change cut off would otherwise leave the flag set and stop this read after the
    // shutter, with the rest of the page showing old values.
    session_.easyReread = 0;
    CidRead(1);
  });
}

void HomePage::CidRead(int index) { link_.send(kClass, 0x00, static_cast<uint8_t>(index), 0, 0, 2); }

void HomePage::CidOtherRead() { link_.send(kClass, 0x01, 0, 0, 0, 1); }

void HomePage::CidWrite(int index) {
  if (!link_.Trans_chk()) return;
  SetTitle->setEnabled(false);
  // All twenty positions come from the text as it was when the write began, whatever is typed
  // into the edit meanwhile.
  if (index == 1) titleWritten_ = CName->text();
  const std::string& text = titleWritten_;
  uint16_t code = title_code::kBlank;
  if (index >= 1 && static_cast<size_t>(index) <= text.size()) {
    code = title_code::codeOf(static_cast<uint8_t>(text[static_cast<size_t>(index - 1)]));
  }
  link_.send(kClass, 0x80, static_cast<uint8_t>(index), static_cast<uint8_t>(code >> 8),
             static_cast<uint8_t>(code & 0xFF), 4);
}

void HomePage::SetTitleClick() { CidWrite(1); }

void HomePage::TitleDispClick() {
  link_.send(kClass, 0x81, static_cast<uint8_t>(TitleDisp->itemIndex()), 0, 0, 2);
}

void HomePage::TitlePosClick() {
  link_.send(kClass, 0x82, static_cast<uint8_t>(TitlePos->itemIndex()), 0, 0, 2);
}

void HomePage::CharSet() {
  const int position = link_.R(2);
  if (position == 1) titleBuffer_.assign(kTitleLength, ' ');
  // Each character goes to its own position, so the title is always exactly 20 characters
  // whatever order or positions the camera answers with.
  if (position < 1 || position > kTitleLength) return;
  const uint16_t code = static_cast<uint16_t>(link_.R(3) << 8 | link_.R(4));
  titleBuffer_[static_cast<size_t>(position - 1)] = title_code::charOf(code);
  if (position == kTitleLength) {
    CName->setText(titleBuffer_);
    SetTitle->setEnabled(true);
  }
}

void HomePage::CidOtherSet() {
  TitleDisp->setItemIndex(link_.R(2));
  TitlePos->setItemIndex(link_.R(3));
}

void HomePage::Trans_end_Cid() { runReplyTable(link_, rows()); }

const std::vector<ReplyRow>& HomePage::rows() {
  if (rows_.empty()) {
    rows_ = chainRows();
    for (ReplyRow& r : writeReplyRows()) rows_.push_back(std::move(r));
  }
  return rows_;
}

}  // namespace velnor
