#include "property/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "link/answer.h"
#include "link/frame.h"
#include "link/link_machine.h"
#include "maintenance/file_messages.h"
#include "shell/no_reply_hint.h"
#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace prop {
namespace {

namespace fs = std::filesystem;

std::string hex(const uint8_t* f) {
  return velnor::frameHex(f);
}
std::string hex(const Frame& f) {
  return velnor::frameHex(f.data());
}

std::string makeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "velnor-property-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string commandLine(uint8_t c0, uint16_t address, uint16_t word) {
  char b[16];
  std::snprintf(b, sizeof b, "%02X%04X%04X\r\n", c0, address, word);
  return b;
}

// The word reads and one-word writes, which a transfer may send again.
bool resendable(uint8_t c0) {
  static const uint8_t kClasses[] = {0x90, 0x91, 0x94, 0x9B, 0x9D, 0x9F, 0x92, 0x93, 0x96, 0x97, 0x9C, 0x9E};
  return std::find(std::begin(kClasses), std::end(kClasses), c0) != std::end(kClasses);
}

struct DumpKind {
  const char* button;
  const char* bar;
  uint8_t readClass;
  bool registerRead;  // the address is one register byte in C1
  int lines;          // word lines in the file (the last EEPROM word is read but not written)
  uint8_t lineClass;  // the class that writes a line's word back
  const char* caption;
};
const DumpKind kDumps[] = {
    {"CtoP", "CtoPBar", 0x90, false, 1023, 0x92, "EEPROM 1"},
    {"CDSPtoP", "CDSPtoBar", 0x9D, false, 256, 0x9E, "DSP EEPROM"},
    {"Button8", "CEEP2toPBar", 0x9B, false, 1023, 0x9C, "EEPROM 2"},
    {"CDSPSendR", "CDSPSendBar", 0x9F, true, 256, 0x9E, "DSP (send)"},
};
const DumpKind& dumpKind(DumpOf d) {
  return kDumps[static_cast<int>(d)];
}

// The memory a word line writes, by the class that reads it back, and its name in the list.
uint8_t readClassOf(uint8_t writeClass) {
  switch (writeClass) {
    case 0x92:
    case 0x93:
      return 0x90;
    case 0x9C:
      return 0x9B;
    case 0x9E:
      return 0x9D;
    default:
      return 0;
  }
}
const char* memoryName(uint8_t readClass) {
  return readClass == 0x90 ? "EEPROM 1" : readClass == 0x9B ? "EEPROM 2" : "DSP EEPROM";
}

const char* kFocusStep = "8392000100";

std::string fileText(const std::vector<FileLine>& lines, bool reset) {
  std::string out;
  for (const FileLine& l : lines) {
    out += l.c0 == 0x83 ? std::string(kFocusStep) + "\r\n" : commandLine(l.c0, l.address, l.word);
  }
  if (reset) out += "8F00000000\r\n";
  return out;
}

const char* stepName(Step::Kind k) {
  switch (k) {
    case Step::Kind::Page:
      return "page";
    case Step::Kind::Control:
      return "control";
    case Step::Kind::Dump:
      return "dump";
    case Step::Kind::Upload:
      return "upload";
    case Step::Kind::Compare:
      return "compare";
    case Step::Kind::Cancel:
      return "cancel";
    case Step::Kind::Reset:
      return "reset";
    case Step::Kind::Unplug:
      return "unplug";
    case Step::Kind::Replug:
      return "replug";
    case Step::Kind::Resends:
      return "resends";
    case Step::Kind::Noise:
      return "noise";
    case Step::Kind::Wait:
      return "wait";
  }
  return "?";
}

void showLines(const std::vector<FileLine>& lines, std::ostream& os) {
  os << "{";
  for (size_t i = 0; i < lines.size(); ++i) {
    const FileLine& l = lines[i];
    char b[64];
    std::snprintf(b, sizeof b, "%s{0x%02X, 0x%04X, 0x%04X, %s}", i ? ", " : "", l.c0, l.address, l.word,
                  l.cameraWord ? "true" : "false");
    os << b;
  }
  os << "}";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Steps

void show(const Step& s, std::ostream& os) {
  os << "steps::" << stepName(s.kind) << "(";
  switch (s.kind) {
    case Step::Kind::Page:
      os << '"' << s.name << "\", ";
      break;
    case Step::Kind::Control:
      os << '"' << s.name << "\", " << s.value << ", ";
      break;
    case Step::Kind::Dump: {
      static const char* const names[] = {"Eeprom1", "DspEeprom", "Eeprom2", "DspSend"};
      os << "DumpOf::" << names[s.value & 3] << ", " << (s.flag ? "true" : "false") << ", ";
      break;
    }
    case Step::Kind::Upload:
      showLines(s.lines, os);
      os << ", " << (s.value ? "true" : "false") << ", ";
      break;
    case Step::Kind::Compare:
      showLines(s.lines, os);
      os << ", ";
      break;
    case Step::Kind::Wait:
      os << s.value << ", ";
      break;
    default:
      break;
  }
  os << s.seed << "u)";
}

std::string shown(const Step& s) {
  std::ostringstream os;
  show(s, os);
  return os.str();
}

namespace steps {
Step page(const std::string& caption, uint32_t seed) {
  return {Step::Kind::Page, caption, 0, false, {}, seed};
}
Step control(const std::string& name, int value, uint32_t seed) {
  return {Step::Kind::Control, name, value, false, {}, seed};
}
Step dump(DumpOf which, bool defaultSet, uint32_t seed) {
  return {Step::Kind::Dump, "", static_cast<int>(which), defaultSet, {}, seed};
}
Step upload(std::vector<FileLine> lines, bool verify, uint32_t seed) {
  return {Step::Kind::Upload, "", verify ? 1 : 0, false, std::move(lines), seed};
}
Step compare(std::vector<FileLine> lines, uint32_t seed) {
  return {Step::Kind::Compare, "", 0, false, std::move(lines), seed};
}
Step cancel(uint32_t seed) {
  return {Step::Kind::Cancel, "", 0, false, {}, seed};
}
Step reset(uint32_t seed) {
  return {Step::Kind::Reset, "", 0, false, {}, seed};
}
Step unplug(uint32_t seed) {
  return {Step::Kind::Unplug, "", 0, false, {}, seed};
}
Step replug(uint32_t seed) {
  return {Step::Kind::Replug, "", 0, false, {}, seed};
}
Step resends(uint32_t seed) {
  return {Step::Kind::Resends, "", 0, false, {}, seed};
}
Step noise(uint32_t seed) {
  return {Step::Kind::Noise, "", 0, false, {}, seed};
}
Step wait(int ms, uint32_t seed) {
  return {Step::Kind::Wait, "", ms, false, {}, seed};
}
}  // namespace steps

void showParams(const CameraParams& p, std::ostream& os) {
  const LineFaults& f = p.faults;
  os << "CameraParams{.everyAnswer = " << (p.everyAnswer ? "true" : "false") << ", .baud = " << p.baud
     << ", .faults = {" << f.lost << ", " << f.late << ", " << f.duplicate << ", " << f.partial << ", "
     << f.flip << ", " << f.stray << ", " << f.burst << ", " << f.error << ", " << f.trailing << ", "
     << f.dropMiddle << ", " << f.chunked << ", " << f.errorVariant << "}, .lateMaxMs = " << p.lateMaxMs
     << ", .errorForm = " << p.errorForm << ", .wrapAddresses = " << (p.wrapAddresses ? "true" : "false")
     << ", .crlf = " << (p.crlf ? "true" : "false")
     << ", .dataInR1 = " << (p.dataInR1 ? "true" : "false")
     << ", .lateReset = " << (p.lateReset ? "true" : "false") << ", .resetLateMs = " << p.resetLateMs
     << ", .collisions = " << p.collisions << ", .memorySeed = " << p.memorySeed << "u}";
}

const std::vector<std::string> kPages = {"EASY", "Col", "Len", "EEP", "AFT", "ALC", "DSP"};

// Controls that write to the camera, and the EEP page's address and data edits (any four hex
// digits are read, even past the top of a memory: a camera that wraps addresses answers them
// for the wrapped address).
const std::vector<ControlSpec> kControls = {
    {"EASY", "wb_select", ControlSpec::Radio, 2},
    {"EASY", "Rgain", ControlSpec::Track, 9},
    {"EASY", "BGain", ControlSpec::Track, 9},
    {"EASY", "TitleDisp", ControlSpec::Radio, 2},
    {"EASY", "CommMode", ControlSpec::Radio, 2},
    {"Col", "Color", ControlSpec::Radio, 4},
    {"Col", "WBAutoLv", ControlSpec::Radio, 9},
    {"Col", "RYGain", ControlSpec::Radio, 9},
    {"Col", "BYGain", ControlSpec::Radio, 9},
    {"Len", "AFocus", ControlSpec::Check, 2},
    {"Len", "AFSleep", ControlSpec::Radio, 2},
    {"Len", "AFTRC", ControlSpec::Radio, 2},
    {"AFT", "AFT_Get", ControlSpec::Button, 1},
    {"AFT", "AFT_PF", ControlSpec::Button, 1},
    {"AFT", "AFT_MF", ControlSpec::Button, 1},
    {"ALC", "ALC", ControlSpec::Radio, 2},
    {"ALC", "ALCAutoLv", ControlSpec::Radio, 9},
    {"EEP", "EEPAdr", ControlSpec::Edit, 8, {"0000", "0001", "0002", "0010", "03FF", "0400", "0401", "0402"}},
    {"EEP", "EEPAdr3", ControlSpec::Edit, 6, {"0000", "0001", "0002", "00FF", "0100", "0101"}},
    {"EEP", "EEPData3", ControlSpec::Edit, 4, {"1234", "9D00", "C29D", "E000"}},
};

const ControlSpec* findControl(const std::string& name) {
  for (const ControlSpec& c : kControls) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Dialogs

tk::Answer PropDialogs::message(const std::string& caption, const std::string& text, tk::Buttons buttons,
                                tk::Icon, const std::string&) {
  if (onMessage) onMessage(caption, text);
  if (caption == "Verify") return verify ? tk::Answer::Yes : tk::Answer::No;
  // "Cancel" during a transfer asks first: the person means it.
  if (text.find(" is still running. Stop it") != std::string::npos) return tk::Answer::Yes;
  // "Do you really want to over write ...": the dumps always name a new file.
  return buttons == tk::Buttons::YesNo || buttons == tk::Buttons::YesNoCancel ? tk::Answer::No
                                                                              : tk::Answer::Ok;
}

bool PropDialogs::showList(const std::string&, const std::string& header,
                           const std::vector<std::string>& rows) {
  if (onList) onList(header, rows);
  return false;
}

std::optional<std::string> PropDialogs::next() {
  if (files.empty()) return std::nullopt;
  std::string f = files.front();
  files.erase(files.begin());
  return f;
}

// ---------------------------------------------------------------------------------------------
// The harness

std::vector<std::string> Harness::ignored() {
  std::vector<std::string> out;
  const char* env = std::getenv("VELNOR_PROPERTY_IGNORE");
  if (!env) return out;
  std::stringstream ss(env);
  std::string item;
  while (std::getline(ss, item, ',')) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

Harness::Harness(const CameraParams& params) : line(clock, params), params_(params), dir_(makeTempDir()) {
  ignored_ = ignored();
  line.currentCommand = [this] { return static_cast<int>(sent_.size()) - 1; };
  line.onAnswer = [this](const Answered& a) {
    if (a.error) chainClean_ = false;
  };
  dialogs.onMessage = [this](const std::string& c, const std::string& t) { onMessage(c, t); };
  dialogs.onList = [this](const std::string& h, const std::vector<std::string>& r) { onList(h, r); };
  mw = std::make_unique<velnor::MainWindow>(clock, dialogs, screen, line, velnor::Level::Debug);
  velnor::Link& link = *mw->link;
  link.observers.push_back([this](const velnor::LineEvent& e) {
    switch (e.kind) {
      case velnor::LineKind::Sent:
        onSent(e.bytes);
        break;
      case velnor::LineKind::Released:
        onReleased();
        break;
      case velnor::LineKind::Reply:
        note("RX " + hex(e.bytes));
        break;
      case velnor::LineKind::BadChecksum:
        note("BAD " + hex(e.bytes));
        lastBadAt_ = ++events_;
        noiseSinceSent_ = true;
        break;
      case velnor::LineKind::Stray:
        note("STRAY " + std::to_string(e.size) + " bytes");
        noiseSinceSent_ = true;
        break;
      default:
        break;
    }
  });
  link.fateObservers.push_back([this](const char* fate) {
    note(std::string("   ") + fate);
    // A reply held back for a moment is taken later, from where it ended in the stream.
    if (std::strstr(fate, "held")) heldEnd_ = line.handedOut();
  });
  link.sentNoteObservers.push_back([this](const char* n) {
    note(std::string("   ") + n);
    if (!resendsOn_) {
      fail("5.resend", std::string("a word went out again (") + n +
                           ") after \"Resend Lost Words\" was unticked: " + describe(sent_.back().frame));
    }
  });
  auto route = link.onValidReply;
  link.onValidReply = [this, route] {
    onTaken();
    const size_t before = sent_.size();
    const bool answered = mw->link->replyAnswered;
    if (route) route();
    // The reply was not the answer after all (a resent word's failed try): it waits on.
    if (answered && sent_.size() == before && mw->link->answerDue()) sent_.back().answered = false;
  };
  mw->FormCreate(0);
  mw->form.show();

  // Connected on a clean line: every case starts from a tool that has found its camera.
  line.clean = true;
  for (int t = 0; t < 20000; t += 10) {
    runFor(10);
    if (!connecting() && idle()) break;
  }
  runUntilIdle(5000);
  line.clean = false;
  page_ = mw->PageControl1->activePage()->caption();
  chainClean_ = params_.everyAnswer;
  note("-- connected");
}

Harness::~Harness() {
  mw.reset();
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void Harness::note(const std::string& text) {
  // The report shows the latest lines; VELNOR_PROPERTY_LOG=N keeps N of them (60 unless told).
  static const size_t kept = [] {
    const char* n = std::getenv("VELNOR_PROPERTY_LOG");
    return n && std::atoi(n) > 0 ? static_cast<size_t>(std::atoi(n)) : size_t{60};
  }();
  log_.push_back("t=" + std::to_string(clock.nowMs()) + " " + text);
  while (log_.size() > kept) log_.pop_front();
}

std::string Harness::describe(const Frame& f) const {
  std::string s = hex(f);
  if (f[0] == 0x8F) return s + " (reset)";
  return s;
}

uint16_t Harness::eepReadAddress() const {
  const long v = velnor::text::hexValue(mw->form.get<tk::Edit>("EEPAdr").text());
  return v < 0 ? 0 : static_cast<uint16_t>(v);
}

bool Harness::connecting() const {
  for (const char* name : {"PONTimer1", "PONTimer2", "BaudTimer1"}) {
    if (mw->form.get<tk::Timer>(name).running()) return true;
  }
  return false;
}

bool Harness::compareWaiting() const {
  const auto* t = mw->form.findAs<tk::Timer>("CompareWaitTimer");
  return t && t->running();
}

bool Harness::idle() const {
  return mw->link->busy() == 0 && !mw->link->answerDue();
}

void Harness::fail(const std::string& check, const std::string& text) {
  // "5" leaves out every check of invariant 5, "5.frame" those of its frames, "5.frame.page"
  // only frames after a page change.
  for (const std::string& i : ignored_) {
    if (check.compare(0, i.size(), i) == 0 && (check.size() == i.size() || check[i.size()] == '.')) return;
  }
  if (!violations_.empty()) return;
  violations_.push_back("invariant " + check.substr(0, check.find('.')) + " (" + check + ") failed at step " +
                        std::to_string(step_) + " (" + stepText_ + "), t=" + std::to_string(clock.nowMs()) +
                        " ms: " + text);
  lineAtFailure_ = log_;
}

std::string Harness::report() const {
  if (violations_.empty()) return "";
  std::ostringstream os;
  os << violations_.front() << "\n  camera: ";
  showParams(params_, os);
  os << "\n  steps:\n";
  for (const std::string& s : steps_) os << "    " << s << ",\n";
  os << "  the line before it:\n";
  for (const std::string& l : lineAtFailure_) os << "    " << l << "\n";
  return os.str();
}

// ---------------------------------------------------------------------------------------------
// Running steps and time

bool Harness::run(const Step& s) {
  if (!ok()) return false;
  ++step_;
  stepText_ = shown(s);
  steps_.push_back(stepText_);
  line.reseed(0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(s.seed) + 1) + params_.memorySeed);
  note("-- step " + std::to_string(step_) + ": " + stepText_);
  switch (s.kind) {
    case Step::Kind::Page:
      selectPage(s.name);
      break;
    case Step::Kind::Control:
      changeControl(s.name, s.value);
      break;
    case Step::Kind::Dump:
      startDump(static_cast<DumpOf>(s.value & 3), s.flag);
      break;
    case Step::Kind::Upload:
      startUpload(s.lines, s.value != 0);
      break;
    case Step::Kind::Compare:
      startCompare(s.lines);
      break;
    case Step::Kind::Cancel:
      pressCancel();
      break;
    case Step::Kind::Reset:
      pressReset();
      break;
    case Step::Kind::Unplug:
      pullCable();
      break;
    case Step::Kind::Replug:
      plugCableIn();
      break;
    case Step::Kind::Resends:
      toggleResends();
      break;
    case Step::Kind::Noise:
      lineNoise();
      break;
    case Step::Kind::Wait:
      break;
  }
  runFor(s.kind == Step::Kind::Wait ? s.value : 0);
  checkTransferEnds();
  checkInterruptedLeftovers();
  checkPageShowsCamera();
  return ok();
}

bool Harness::finish() {
  if (!ok()) return false;
  ++step_;
  stepText_ = "the line left to run for 13 s after the last step";
  note("-- " + stepText_);
  runFor(13000);
  checkTransferEnds();
  checkInterruptedLeftovers();
  return ok();
}

void Harness::runFor(int64_t ms) {
  const int64_t target = clock.nowMs() + ms;
  for (;;) {
    clock.runDue();
    sample();
    const int64_t next = clock.nextDue();
    if (next < 0 || next > target) break;
    clock.advance(next - clock.nowMs());
  }
  if (clock.nowMs() < target) clock.advance(target - clock.nowMs());
  sample();
}

void Harness::runUntilIdle(int64_t limitMs) {
  const int64_t end = clock.nowMs() + limitMs;
  while (clock.nowMs() < end) {
    runFor(5);
    if (idle() && !line.lineBusy()) {
      runFor(30);  // a late repeat may still be on its way from the camera's side
      if (idle() && !line.lineBusy()) return;
    }
  }
}

void Harness::sample() {
  const int64_t now = clock.nowMs();
  velnor::Link& link = *mw->link;
  if (link.busy() == 0) {
    busySince_ = -1;
  } else if (busySince_ < 0) {
    busySince_ = now;
  }
  // The link waits for an answer before it sends the command again (a transfer's word, a page's
  // read), or for late answers before it sends the next (saying so): the no-reply hint is not
  // owed meanwhile.
  if (mw->link->machine().resendWait()) {
    lastResendWait_ = now;
  }
  if (mw->link->machine().draining()) {
    // Unless a later message took its place (a change refused while the command waits, the port
    // closed); never that the camera does not answer.
    const std::string& note = mw->StatusBar1->note();
    if (busySince_ >= 0 && (note.empty() || note == velnor::kNoReplyHint || note == velnor::kDamagedRepliesHint)) {
      fail("4.hint", "the next command waits for late answers, yet the status bar shows \"" + mw->StatusBar1->note() + "\"");
    }
    lastResendWait_ = now;
  }
  checkNoReplyHint();
  checkNeverStaysWaiting();
}

// ---------------------------------------------------------------------------------------------
// Observers

void Harness::onSent(const uint8_t* frame) {
  Sent s;
  std::copy(frame, frame + 7, s.frame.begin());
  s.at = clock.nowMs();
  if (!sent_.empty()) {
    const Sent& prev = sent_.back();
    s.resend = prev.frame == s.frame && prev.givenUp;
  }
  checkOneOutstanding(s);
  if (active_ && active_->kind == Transfer::Dump && !active_->ended &&
      frame[0] == dumpKind(active_->dump).readClass) {
    active_->lastAddress = dumpKind(active_->dump).registerRead ? frame[1] : frame[1] << 8 | frame[2];
  }
  checkUploadLine(frame);
  checkNothingAfterInterruption(frame);
  sent_.push_back(s);  // its index is the number the camera model gives the answer to it
  noiseSinceSent_ = false;
  busySince_ = s.at;
  lastProgress_ = s.at;
  messageSinceProgress_ = false;
  note("TX " + hex(frame) + (inAction_ ? " (the step's own)" : ""));
}

void Harness::onTaken() {
  velnor::Link& link = *mw->link;
  std::copy(link.buf + 7, link.buf + 14, taken_.begin());
  takenEnd_ = line.inReceive() ? line.handedOut() : heldEnd_;
  takenAt_ = ++events_;
  // Random bytes make a frame with a good checksum now and then. Taken before the line showed
  // any sign of noise, no tool can tell it from the answer.
  takenByChance_ = line.noiseWithin(takenEnd_, 7) && !noiseSinceSent_;
  takenFor_ = -1;
  // An error answer taken ends the chain, whichever command the camera made it for: of two
  // identical commands, the answer to the earlier one given up is taken for the later one.
  if (velnor::isErrorReply(taken_[0])) chainClean_ = false;
  if (link.replyAnswered && !sent_.empty()) {
    sent_.back().answered = true;
    takenFor_ = static_cast<int>(sent_.size()) - 1;
  }
  lastProgress_ = clock.nowMs();
  messageSinceProgress_ = false;
  note("   taken: " + attribution());
}

void Harness::onReleased() {
  if (!sent_.empty() && !sent_.back().answered) {
    sent_.back().givenUp = true;
    chainClean_ = false;  // a read of the page's chain went unanswered
  }
  busySince_ = -1;
  lastProgress_ = clock.nowMs();
  messageSinceProgress_ = false;
}

std::string Harness::attribution() const {
  std::string s = hex(taken_);
  const Copy* c = line.copyEndingAt(takenEnd_, taken_.data());
  if (c && c->answer >= 0) {
    const Answered& a = line.answers()[static_cast<size_t>(c->answer)];
    s += c->genuine ? ", the camera's answer to " : ", a repeat of the camera's answer to ";
    s += hex(a.frame);
  } else {
    s += ", not a whole answer of the camera (bytes read out of step, or noise)";
  }
  if (takenFor_ >= 0)
    s += ", taken as the answer to " + hex(sent_[static_cast<size_t>(takenFor_)].frame);
  else
    s += ", taken with nothing outstanding";
  return s;
}

namespace {
enum class Of { None, Dump, Upload, Compare };
// Which transfer a message box belongs to.
Of messageOf(const std::string& caption, const std::string& text) {
  if (text.find(" dump stopped at ") != std::string::npos || text == velnor::kFileWriteErrorText)
    return Of::Dump;
  if (caption == "ERR" || caption == "Upload" || text.rfind("The upload stopped", 0) == 0 ||
      caption == "Verify") {
    return Of::Upload;
  }
  if (caption == "Compare") return Of::Compare;
  return Of::None;
}
bool sameKind(Of of, int kind) {
  return (of == Of::Dump && kind == 0) || (of == Of::Upload && kind == 1) || (of == Of::Compare && kind == 2);
}
}  // namespace

void Harness::onMessage(const std::string& caption, const std::string& text) {
  note("MESSAGE " + caption + " | " + text.substr(0, 120));
  lastProgress_ = clock.nowMs();
  messageSinceProgress_ = true;
  const Of of = messageOf(caption, text);
  if (of == Of::None) return;
  if (sameKind(of, starting_)) {
    // A transfer that cannot run (its first frame written into a port closed by a line failure)
    // ends at once with its own message, while the person is starting it. It set its bar on
    // starting: the bars of the transfers interrupted before are watched from where it left them.
    note("   the transfer being started ended with this message");
    startEnded_ = true;
    for (Transfer& t : dead_) t.barAt = mw->form.get<tk::ProgressBar>(t.bar).position();
    return;
  }
  for (const Transfer& t : dead_) {
    if (!sameKind(of, t.kind)) continue;
    if (inAction_ && t.step == step_) continue;  // said by the interruption itself
    fail("5.message." + t.tag + "." + t.kindName(),
         "the " + t.what() + " was interrupted by " + t.by + " at step " + std::to_string(t.step) +
             ", and later still showed its message \"" + caption + ": " + text + "\"");
    return;
  }
  if (!active_ || active_->interrupted || !sameKind(of, active_->kind)) return;
  Transfer& t = *active_;
  if (caption == "Verify") {
    // The upload went out whole; the compare it offers follows.
    if (!dialogs.verify) return;
    Transfer c;
    c.kind = Transfer::Compare;
    c.verify = true;
    c.path = t.path;
    c.bar = "CompareBar";
    // Where a file writes one address twice, the later word counts.
    for (const auto& l : t.lines) {
      const uint8_t rc = readClassOf(l[0]);
      if (!rc) continue;
      const auto address = static_cast<uint16_t>(l[1] << 8 | l[2]);
      const auto word = static_cast<uint16_t>(l[3] << 8 | l[4]);
      auto it = std::find_if(c.words.begin(), c.words.end(), [&](const Transfer::Word& w) {
        return w.readClass == rc && w.address == address;
      });
      if (it != c.words.end())
        it->fileWord = word;
      else
        c.words.push_back({rc, address, word});
    }
    c.resendsWereOff = !resendsOn_;
    startWatching(c);
    return;
  }
  t.ended = true;
  note("   the " + t.what() + " ended with this message");
  if (t.kind == Transfer::Dump && exists(t.path)) {
    fail("2.message",
         "the " + t.what() + " ended with the message \"" + text + "\", yet its file " + t.path + " exists");
  }
}

void Harness::onList(const std::string& header, const std::vector<std::string>& rows) {
  note("LIST " + header);
  lastProgress_ = clock.nowMs();
  messageSinceProgress_ = true;
  for (const Transfer& t : dead_) {
    if (t.kind != Transfer::Compare) continue;
    fail("5.list." + t.tag + ".compare", "the " + t.what() + " was interrupted by " + t.by + " at step " +
                                             std::to_string(t.step) + ", and later still showed its list \"" +
                                             header + "\"");
    return;
  }
  if (!active_ || active_->kind != Transfer::Compare || active_->interrupted) {
    fail("5.list", "a compare list was shown with no compare running: \"" + header + "\"");
    return;
  }
  checkCompareList(rows, header);
  active_->ended = true;
}

// ---------------------------------------------------------------------------------------------
// The person's actions

void Harness::selectPage(const std::string& caption) {
  const int index = mw->PageControl1->indexOfCaption(caption);
  if (index < 0) return;
  const bool changes = caption != page_;
  if (changes) interrupt("changing the page to \"" + caption + "\"", "page");
  const size_t before = sent_.size();
  const bool wasClean = chainClean_;
  // Clean until one of the chain's answers is an error or goes unanswered (the observers say so
  // as it happens, the first read's answer included).
  if (changes) chainClean_ = params_.everyAnswer;
  inAction_ = true;
  mw->PageControl1->userSelect(index);
  inAction_ = false;
  noteOwnWaiting();
  if (!changes) {
    chainClean_ = wasClean;
    return;
  }
  page_ = caption;
  // The page's chain starts only when its first read went out with the selection.
  if (sent_.size() == before) chainClean_ = false;
  verified_ = false;
}

void Harness::changeControl(const std::string& name, int value) {
  const ControlSpec* spec = findControl(name);
  tk::Control* c = mw->form.find(name);
  if (!spec || !c || !c->reachable()) return;
  inAction_ = true;
  switch (spec->kind) {
    case ControlSpec::Radio:
      static_cast<tk::RadioGroup*>(c)->userSelect(value % spec->values);
      break;
    case ControlSpec::Check:
      static_cast<tk::CheckBox*>(c)->userClick();
      break;
    case ControlSpec::Track:
      static_cast<tk::TrackBar*>(c)->userSlide(value % spec->values);
      break;
    case ControlSpec::Edit:
      static_cast<tk::Edit*>(c)->userEditText(spec->texts[static_cast<size_t>(value) % spec->texts.size()]);
      break;
    case ControlSpec::Button:
      static_cast<tk::Button*>(c)->userClick();
      break;
  }
  inAction_ = false;
  noteOwnWaiting();
  // A change the busy link refused leaves the control showing what the person set, and a
  // button such as "+1" moves the camera without reading the page again: the page shows the
  // camera's values again once it is read again.
  chainClean_ = false;
}

void Harness::startWatching(Transfer t) {
  active_ = std::move(t);
  dead_.clear();  // a new transfer takes the bars, the classes and the messages from here on
}

// A person about to start a transfer while the hourglass shows presses "Cancel" first and waits
// for the tool to find the camera again (as the soak does when a command stays outstanding).
// The click started a transfer: its first frame went out, or waits to go out (the link holds it
// back while the line settles from noise, or until late answers it could be taken for can no
// longer come).
bool Harness::started(size_t sentBefore) const {
  if (sent_.size() > sentBefore) return true;
  return mw->resender->active() && mw->link->busy() == 1 &&
         (mw->link->machine().settling() || mw->link->commandWaiting());
}

void Harness::makeReady() {
  for (int tries = 0; tries < 3 && mw->link->busy() != 0; ++tries) {
    pressCancel();
    const int64_t end = clock.nowMs() + 6000;
    while (clock.nowMs() < end && (connecting() || !idle())) runFor(10);
  }
}

// Clicks the button that starts `t`. A transfer that still runs is either replaced by the tool
// (the person started another: it ends without a word, and its leftovers are checked as after an
// interruption) or goes on when the tool refused the click. During the click only the new
// transfer's frames can go out, so they are counted as its own. True when `t` started and is
// watched from now on; with `mustRunOn`, only when it still runs after the click.
bool Harness::clickToStart(Transfer t, const std::string& button, bool mustRunOn) {
  std::optional<Transfer> was = active_;
  const bool running = active_ && !active_->ended && !active_->interrupted;
  const int kind = t.kind;
  active_ = std::move(t);
  const size_t before = sent_.size();
  const int stopsBefore = mw->resender->stops();
  inAction_ = true;
  starting_ = kind;
  startEnded_ = false;
  mw->form.get<tk::Button>(button).userClick();
  starting_ = -1;
  inAction_ = false;
  noteOwnWaiting();
  dialogs.files.clear();
  chainClean_ = false;
  const bool replaced =
      running && mw->resender->stops() > stopsBefore && mw->resender->lastStop() == velnor::Resender::Stop::Replaced;
  const bool began =
      (!running || replaced) && started(before) && !startEnded_ && (!mustRunOn || mw->resender->active());
  std::optional<Transfer> mine = std::move(active_);
  active_ = std::move(was);
  if (replaced) interrupt("starting another transfer", "replaced");
  if (!began) return false;
  startWatching(std::move(*mine));
  return true;
}

void Harness::startDump(DumpOf which, bool defaultSet) {
  makeReady();
  const DumpKind& k = dumpKind(which);
  if (which == DumpOf::DspSend) {
    auto& def = mw->form.get<tk::CheckBox>("SendDef");
    if (def.checked() != defaultSet) def.userClick();
  }
  const std::string path = dir_ + "/dump-" + std::to_string(++files_) + ".dat";
  dialogs.files = {path};
  Transfer t;
  t.kind = Transfer::Dump;
  t.dump = which;
  t.defaultSet = defaultSet;
  t.path = path;
  t.bar = k.bar;
  t.resendsWereOff = !resendsOn_;
  // A dump writes its file only when it runs on after the click.
  if (clickToStart(std::move(t), k.button, true)) expectedFiles_.push_back(path);
}

void Harness::startUpload(const std::vector<FileLine>& lines, bool verify) {
  makeReady();
  const std::string path = dir_ + "/upload-" + std::to_string(++files_) + ".dat";
  {
    std::ofstream out(path, std::ios::binary);
    out << fileText(lines, true);
  }
  expectedFiles_.push_back(path);
  dialogs.files = {path};
  dialogs.verify = verify;
  Transfer t;
  t.kind = Transfer::Upload;
  t.path = path;
  t.bar = "CtoPBar";
  t.resendsWereOff = !resendsOn_;
  for (const FileLine& l : lines) {
    if (l.c0 == 0x83)
      t.lines.push_back({0x83, 0x92, 0x00, 0x01, 0x00});
    else
      t.lines.push_back({l.c0, static_cast<uint8_t>(l.address >> 8), static_cast<uint8_t>(l.address),
                         static_cast<uint8_t>(l.word >> 8), static_cast<uint8_t>(l.word)});
  }
  t.lines.push_back({0x8F, 0, 0, 0, 0});
  t.sends.assign(t.lines.size(), 0);
  clickToStart(std::move(t), "PtoC0");
}

void Harness::startCompare(const std::vector<FileLine>& lines) {
  makeReady();
  // The lines that hold the camera's own word take it now, so that some words match.
  std::vector<FileLine> file = lines;
  for (FileLine& l : file) {
    if (!l.cameraWord || !readClassOf(l.c0)) continue;
    Frame read{
        readClassOf(l.c0), static_cast<uint8_t>(l.address >> 8), static_cast<uint8_t>(l.address), 0, 0, 0, 0};
    const Frame a = line.cam.cleanAnswer(read);
    l.word = static_cast<uint16_t>(a[3] << 8 | a[4]);
  }
  const std::string path = dir_ + "/compare-" + std::to_string(++files_) + ".dat";
  {
    std::ofstream out(path, std::ios::binary);
    out << fileText(file, false);
  }
  expectedFiles_.push_back(path);
  dialogs.files = {path};
  Transfer t;
  t.kind = Transfer::Compare;
  t.path = path;
  t.bar = "CompareBar";
  t.resendsWereOff = !resendsOn_;
  for (const FileLine& l : file) {
    const uint8_t rc = readClassOf(l.c0);
    if (!rc) continue;
    auto it = std::find_if(t.words.begin(), t.words.end(), [&](const Transfer::Word& w) {
      return w.readClass == rc && w.address == l.address;
    });
    if (it != t.words.end())
      it->fileWord = l.word;
    else
      t.words.push_back({rc, l.address, l.word});
  }
  clickToStart(std::move(t), "CompareButton");
}

void Harness::pressCancel() {
  interrupt("\"Cancel\"", "cancel");
  inAction_ = true;
  mw->form.get<tk::Button>("CancelPush").userClick();
  inAction_ = false;
  noteOwnWaiting();
  chainClean_ = false;
  if (!line.unplugged()) stallExcused_ = false;
}

void Harness::pressReset() {
  const bool running = active_ && !active_->ended && !active_->interrupted;
  const size_t before = sent_.size();
  inAction_ = true;
  mw->form.get<tk::Button>("Reset").userClick();
  inAction_ = false;
  noteOwnWaiting();
  chainClean_ = false;
  if (running && sent_.size() > before) interrupt("\"Reset\"", "reset");
}

void Harness::pullCable() {
  // With the port closed (the search has not opened it yet) the tool cannot notice: the transfer
  // ends as it would on a port that will not open.
  if (line.isOpen()) interrupt("pulling the cable", "cable");
  stallExcused_ = true;
  chainClean_ = false;
  inAction_ = true;
  line.unplug();
  inAction_ = false;
  noteOwnWaiting();
}

void Harness::plugCableIn() {
  line.replug();
  pressCancel();
}

void Harness::toggleResends() {
  // Unticking stops the transfer that runs: a word it cannot send again is a word it may lose.
  if (mw->ResendLostWords->checked()) interrupt("unticking \"Resend Lost Words\"", "resends");
  inAction_ = true;
  mw->ResendLostWords->userClick();
  inAction_ = false;
  noteOwnWaiting();
  resendsOn_ = mw->ResendLostWords->checked();
  if (!resendsOn_ && active_) active_->resendsWereOff = true;
}

void Harness::lineNoise() {
  std::mt19937 rng(static_cast<uint32_t>(line.answers().size() * 7919 + step_));
  std::vector<uint8_t> bytes;
  if (params_.everyAnswer) {
    // Noise on an idle line only: one frame's worth with a wrong checksum, while nothing is
    // on its way and no transfer reads in step with the camera.
    if (line.lineBusy() || mw->resender->active() || mw->link->answerDue()) return;
    unsigned sum = 0;
    bytes.push_back(static_cast<uint8_t>(0x80 | (rng() & 0x7F)));
    sum += bytes[0];
    for (int i = 1; i < 6; ++i) {
      bytes.push_back(static_cast<uint8_t>(rng() & 0x7F));
      sum += bytes.back();
    }
    bytes.push_back(static_cast<uint8_t>((0x100 - (sum & 0xFF) + 1 + (rng() % 100)) & 0xFF));
  } else {
    const int n = 1 + static_cast<int>(rng() % 32);
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(rng()));
  }
  chainClean_ = false;
  // Noise can spoil the answer to the command outstanding or to the next one sent: a page's
  // command then waits for "Cancel", as it must (only a transfer's words are sent again).
  noiseSent_ = sent_.size();
  line.noise(bytes);
  noiseEndsAt_ = line.freeAtMs();
}

void Harness::interrupt(const std::string& by, const char* tag) {
  if (!active_ || active_->ended || active_->interrupted) return;
  Transfer t = *active_;
  active_.reset();
  t.interrupted = true;
  t.by = by;
  t.tag = tag;
  t.step = step_;
  t.sentBefore = sent_.size();
  t.fileExisted = t.kind == Transfer::Dump && exists(t.path);
  // A dump that wrote no file leaves its bar at the start; the others stay where they stopped.
  t.barAt = t.kind == Transfer::Dump ? 0 : mw->form.get<tk::ProgressBar>(t.bar).position();
  note("   interrupts the " + t.what());
  dead_.push_back(std::move(t));
}

std::string Harness::Transfer::kindName() const {
  return kind == Dump ? "dump" : kind == Upload ? "upload" : "compare";
}

std::string Harness::Transfer::what() const {
  switch (kind) {
    case Dump:
      return std::string(kDumps[static_cast<int>(dump)].caption) + " dump to " +
             fs::path(path).filename().string();
    case Upload:
      return "upload of " + fs::path(path).filename().string();
    case Compare:
      return std::string(verify ? "verify after the upload of " : "compare with ") +
             fs::path(path).filename().string();
  }
  return "transfer";
}

// ---------------------------------------------------------------------------------------------
// The checks

// 1. One frame outstanding: the tool writes a frame only when its link waits for no answer, and
// never while the camera's answer to the frame before is still on its way, unless that frame was
// given up (Cancel, Reset, the start-up, or a try a transfer sends again).
void Harness::checkOneOutstanding(const Sent& next) {
  if (sent_.empty()) return;
  const Sent& prev = sent_.back();
  if (mw->link->answerDue()) {
    fail("1.due", "the tool sent " + describe(next.frame) +
                      " while its link still waited for the answer to " + describe(prev.frame) +
                      " (sent at t=" + std::to_string(prev.at) + ")");
    return;
  }
  if (prev.givenUp || prev.resend) return;
  const Answered* a = line.answerTo(static_cast<int>(sent_.size()) - 1);
  if (!a || a->fate != Fate::OnItsWay) return;
  if (takenByChance_ && takenFor_ == static_cast<int>(sent_.size()) - 1) {
    note("   a frame of noise with a good checksum was taken before any sign of noise: not counted");
    return;
  }
  // What the tool took instead: an answer to another command, an error reply, or bytes that
  // were no whole answer (read out of step inside noise or a repeat).
  const Copy* copy = line.copyEndingAt(takenEnd_, taken_.data());
  if (copy && copy->answer >= 0) {
    // The answer to an earlier command sent the same way (given up before): the two answers are
    // the same bytes, and no tool can tell them apart; the later one is passed over when it comes.
    const Answered* earlier = &line.answers()[static_cast<size_t>(copy->answer)];
    if (earlier && earlier->frame == prev.frame) {
      note("   the answer to an earlier identical command was taken for this one: not counted");
      return;
    }
    // Answers known by their class alone (the auto-focus samples, whose R1 may carry data; RAM
    // reads): a copy of the one before that comes once the line could carry this command's own
    // answer is the same bytes that answer may be.
    const velnor::AnswerKey key = velnor::answerKey(prev.frame.data());
    if (earlier && key.parts == 1 && velnor::answerKey(earlier->frame.data()).parts == 1 &&
        earlier->frame[0] == prev.frame[0]) {
      note("   a copy of an answer known by its class alone, as late as this command's own: not counted");
      return;
    }
  }
  if (!copy && (taken_[0] & 0x60) == 0 && active_ && !active_->ended && mw->resender->enabled() &&
      velnor::LinkMachine::resendableClass(prev.frame[0])) {
    // A transfer's word read out of step (a lost byte repeated by the byte behind it): a wrong
    // word costs a read that does not agree, never a file; its file is checked whole.
    note("   a transfer's word read out of step: the transfer must read it again");
    return;
  }
  const char* instead = (taken_[0] & 0x60) != 0 ? "1.flight.error"
                        : copy                  ? "1.flight.stale"
                                                : "1.flight.shifted";
  fail(instead,
       "the tool sent " + describe(next.frame) + " while the camera's answer to " + describe(prev.frame) +
           " (" + hex(a->answer) + ", " + a->what + ", arriving at t=" + std::to_string(a->dueMs) +
           ") was still on its way and that command had not been given up; the reply taken for it was " +
           attribution());
}

std::string Harness::expectedDump(DumpOf which, bool defaultSet) {
  const DumpKind& k = dumpKind(which);
  std::string out;
  for (int a = 0; a < k.lines; ++a) {
    Frame read{k.readClass, 0, 0, 0, 0, 0, 0};
    if (k.registerRead) {
      read[1] = static_cast<uint8_t>(a);
      read[2] = defaultSet ? 0x01 : 0x00;
    } else {
      read[1] = static_cast<uint8_t>(a >> 8);
      read[2] = static_cast<uint8_t>(a);
    }
    const Frame answer = line.cam.cleanAnswer(read);
    out +=
        commandLine(k.lineClass, static_cast<uint16_t>(a), static_cast<uint16_t>(answer[3] << 8 | answer[4]));
  }
  return out + "8F00000000\r\n";
}

// 2. A dump file holds exactly the camera's memory.
void Harness::checkDumpFile() {
  Transfer& t = *active_;
  const std::string got = readAll(t.path), want = expectedDump(t.dump, t.defaultSet);
  t.ended = true;
  note("   the " + t.what() + " wrote its file");
  if (got == want) return;
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const size_t lineNo = at / 12;
  fail("2.file", "the " + t.what() + " wrote a file that differs from the camera's memory at line " +
                     std::to_string(lineNo + 1) + ": the file has \"" + got.substr(lineNo * 12, 10) +
                     "\", the camera holds \"" + want.substr(lineNo * 12, 10) + "\" (file " +
                     std::to_string(got.size()) + " bytes, expected " + std::to_string(want.size()) + ")");
}

// 2. A compare list names exactly the words where the camera differs from the file.
void Harness::checkCompareList(const std::vector<std::string>& rows, const std::string& header) {
  Transfer& t = *active_;
  std::map<std::string, std::string> listed;  // "EEPROM 1 0012" -> the camera's column
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::string& r = rows[i];
    if (r.size() < 27) continue;
    std::string memory = r.substr(0, 12), address = r.substr(12, 4), camera = r.substr(27);
    memory.erase(memory.find_last_not_of(' ') + 1);
    listed[memory + " " + address] = camera;
  }
  const std::string count =
      std::to_string(t.words.size()) + (t.words.size() == 1 ? " word" : " words") + " compared";
  if (header.find(count) == std::string::npos) {
    fail("2.list", "the " + t.what() + " listed \"" + header + "\", expected " + count);
    return;
  }
  for (const Transfer::Word& w : t.words) {
    Frame read{
        w.readClass, static_cast<uint8_t>(w.address >> 8), static_cast<uint8_t>(w.address), 0, 0, 0, 0};
    const Frame a = line.cam.cleanAnswer(read);
    const auto camera = static_cast<uint16_t>(a[3] << 8 | a[4]);
    const std::string key = std::string(memoryName(w.readClass)) + " " + velnor::text::hex4(w.address);
    auto it = listed.find(key);
    if (it != listed.end() && it->second == "error" && t.resendsWereOff) continue;
    if (camera == w.fileWord) {
      if (it != listed.end()) {
        fail("2.list", "the " + t.what() + " lists " + key + " as \"" + it->second +
                           "\", but the camera holds " + velnor::text::hex4(camera) + " as the file does");
        return;
      }
    } else if (it == listed.end() || it->second != velnor::text::hex4(camera)) {
      fail("2.list", "the " + t.what() + " should list " + key + " with the camera's " +
                         velnor::text::hex4(camera) + " (file " + velnor::text::hex4(w.fileWord) +
                         "), it shows " +
                         (it == listed.end() ? std::string("nothing") : "\"" + it->second + "\""));
      return;
    }
  }
}

// With verifying on, a line that writes a memory word is confirmed by the camera's answer to a
// read of that word, taken last, holding the value written.
bool Harness::readBackConfirms(const std::array<uint8_t, 5>& l) const {
  if (!mw->resender->verify() || takenFor_ < 0) return false;
  uint8_t readClass = 0;
  switch (l[0]) {
    case 0x92: case 0x93: readClass = 0x90; break;
    case 0x9C: readClass = 0x9B; break;
    case 0x9E: readClass = 0x9D; break;
    default: return false;
  }
  const auto& read = sent_[static_cast<size_t>(takenFor_)].frame;
  if (read[0] != readClass || read[1] != l[1] || read[2] != l[2] || taken_[3] != l[3] || taken_[4] != l[4]) return false;
  // The camera answers in order: the reply taken is the answer to this read or to an earlier try
  // of it, sent again with nothing between since the line was written (an answer to the first
  // try, late, and an error answer to the second are told apart by nothing).
  for (int i = takenFor_; i >= 0 && sent_[static_cast<size_t>(i)].frame == read; --i) {
    const Answered* answer = line.answerTo(i);
    if (answer && !answer->error && answer->answer == taken_) return true;
  }
  return false;
}

// 3. Every line of an upload is confirmed by its own answer (or, verifying, by the read-back of
// the word it writes), in order; a line that is not a word read or one-word write goes out at
// most once.
void Harness::checkUploadLine(const uint8_t* frame) {
  if (!active_ || active_->kind != Transfer::Upload || active_->ended || active_->interrupted) return;
  Transfer& t = *active_;
  auto is = [&](size_t i) {
    return i < t.lines.size() && std::equal(t.lines[i].begin(), t.lines[i].end(), frame);
  };
  const size_t cur = t.current;
  if (is(cur)) {
    ++t.sends[cur];
    if (!resendable(frame[0]) && t.sends[cur] > 1) {
      fail("3.twice", "line " + std::to_string(cur + 1) + " of the upload (" + hex(frame) +
                          ") is not a word read or one-word write and went out " +
                          std::to_string(t.sends[cur]) + " times in one upload");
    }
    return;
  }
  if (!is(cur + 1)) return;
  // Moving on to the next line: the one outstanding must have been answered by the camera.
  const auto& l = t.lines[cur];
  const Answered* answer = nullptr;
  for (auto it = line.answers().rbegin(); it != line.answers().rend(); ++it) {
    if (std::equal(l.begin(), l.end(), it->frame.begin())) {
      answer = &*it;
      break;
    }
  }
  char text[16];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X", l[0], l[1], l[2], l[3], l[4]);
  const std::string which = "line " + std::to_string(cur + 1) + " of the upload (" + text + ")";
  if (!answer) {
    fail("3.unconfirmed", "the upload went on to line " + std::to_string(cur + 2) +
                              " though the camera never received " + which);
  } else if (takenFor_ > 0 && std::equal(l.begin(), l.end(), sent_[static_cast<size_t>(takenFor_)].frame.begin()) &&
             sent_[static_cast<size_t>(takenFor_) - 1].frame == sent_[static_cast<size_t>(takenFor_)].frame &&
             sent_[static_cast<size_t>(takenFor_) - 1].givenUp && line.answerTo(takenFor_ - 1) &&
             line.answerTo(takenFor_ - 1)->answer == taken_) {
    // The same line given up ("Cancel") and sent again with nothing between: the camera answers
    // in order, so the reply is the first one's answer, or the second's with the first one's
    // lost. No tool can tell which; either way the camera received the line.
    note("   the answer to the same line sent just before was taken for this one: not counted");
  } else if (readBackConfirms(l)) {
    // Verifying: the camera read back the word the line wrote, after it had answered the line.
  } else if (takenFor_ < 0 ||
             !std::equal(l.begin(), l.end(), sent_[static_cast<size_t>(takenFor_)].frame.begin()) ||
             taken_ != answer->answer || answer->error) {
    fail("3.unconfirmed", "the upload went on to line " + std::to_string(cur + 2) + " though " + which +
                              " was not confirmed by its own answer: the camera answered " +
                              hex(answer->answer) + " (" + answer->what + ", " + fateName(answer->fate) +
                              "), the tool took " + attribution());
  }
  t.current = cur + 1;
  ++t.sends[cur + 1];
  if (t.lines[cur + 1][0] == 0x8F && cur + 2 == t.lines.size()) {
    t.ended = true;  // the reset line: the upload went out whole, its answer is not awaited
    note("   the " + t.what() + " sent its reset line");
  }
}

// 4. In the every-answer mode the tool never stays waiting: within 12 s it sends, takes a reply
// or tells the user something.
void Harness::checkNeverStaysWaiting() {
  if (stallExcused_ || verifying_) return;
  // A transfer that runs while the link is free has nothing on its way that could carry it on,
  // whatever the camera does: it stands without a word.
  if (mw->link->busy() == 0 && mw->resender->active() && !messageSinceProgress_ && !connecting() &&
      clock.nowMs() - lastProgress_ >= 12000) {
    fail("4.stall.transfer", "a transfer runs, yet the link has been free since t=" + std::to_string(lastProgress_) +
                                 " without sending or showing a message");
    return;
  }
  if (!params_.everyAnswer) return;
  // Noise spoils the answers of every command sent before its last byte arrived (a reset does not
  // wait for its answer): they come right behind it, and the line settles over them.
  if (noiseSent_ != kNoNoise && (sent_.size() <= noiseSent_ + 1 || sent_.back().at <= noiseEndsAt_)) return;
  // A dump without resends that got an error answer stands until "Cancel", as it always has; the
  // no-reply hint tells the user so (checked below).
  // Turning resends on afterwards does not take that dump up again.
  if (active_ && active_->kind == Transfer::Dump && (active_->resendsWereOff || !mw->resender->enabled()) &&
      (taken_[0] & 0x60) != 0)
    return;
  const int64_t now = clock.nowMs();
  if (mw->link->busy() == 0 || messageSinceProgress_ || now - lastProgress_ < 12000) return;
  // The rate search ticks once a second: an answer later than that reaches the tool at the next
  // rate, or not at all, and the search ends saying so. The person presses "Cancel" to search
  // again, as the tool has always asked.
  if (mw->StatusBar1->panel(0) == "Not Connect") return;
  std::string last = sent_.empty() ? "nothing" : describe(sent_.back().frame);
  std::string fate;
  if (!sent_.empty()) {
    const Answered* a = line.answerTo(static_cast<int>(sent_.size()) - 1);
    fate =
        a ? std::string(fateName(a->fate)) + " (" + a->what + ", " + hex(a->answer) + ")" : "no answer made";
  }
  // Which way it waits: for an answer that came and was passed over (or never came), with the
  // reply taken but the flag left set by its handler, or with nothing outstanding at all (the
  // flag set by a spoiled frame).
  const bool takenLast = !sent_.empty() && takenFor_ == static_cast<int>(sent_.size()) - 1 &&
                         sent_.back().answered && lastBadAt_ < takenAt_;
  const Answered* lastAnswer = sent_.empty() ? nullptr : line.answerTo(static_cast<int>(sent_.size()) - 1);
  const char* how = !mw->link->answerDue() ? (takenLast ? "4.stall.taken" : "4.stall.nothing-due")
                    : lastAnswer && lastAnswer->fate == Fate::Arrived ? "4.stall.unanswered.passed-over"
                                                                      : "4.stall.unanswered.unheard";
  fail(how, "the camera answers every command, yet the tool has waited with its busy flag set since t=" +
                std::to_string(lastProgress_) +
                " without sending, taking a reply or showing a message; the last frame sent was " + last +
                ", its answer " + fate + "; the last reply taken: " + attribution());
}

// 4. The busy flag set for two seconds outside a resend wait shows the no-reply hint.
void Harness::checkNoReplyHint() {
  if (busySince_ < 0 || mw->link->busy() == 0) return;
  const int64_t now = clock.nowMs();
  const int64_t from = std::max(busySince_, lastResendWait_);
  if (now - from < velnor::kNoReplyMs + 10) return;
  if (velnor::showsNoReplyHint(mw->StatusBar1->note())) return;
  fail("4.hint", "the busy flag has been set since t=" + std::to_string(from) + " (" +
                     std::to_string(now - from) + " ms, no resend waiting), yet the status bar shows \"" +
                     mw->StatusBar1->note() + "\" instead of the no-reply hint");
}

void Harness::noteOwnWaiting() {
  // The link holds a step's command back until the line settles or drains: when it goes out
  // later, it is still that step's own.
  velnor::Link& link = *mw->link;
  if (link.commandWaiting()) {
    ownWaiting_.emplace();
    std::copy(link.buf, link.buf + 7, ownWaiting_->begin());
  }
}

// 5. Nothing of an interrupted transfer goes out afterwards.
void Harness::checkNothingAfterInterruption(const uint8_t* frame) {
  if (inAction_) return;
  if (ownWaiting_ && std::equal(frame, frame + 7, ownWaiting_->begin())) {
    ownWaiting_.reset();
    return;
  }
  // The frame just before sent again (a page's read resent): that one was checked when it went,
  // unless it went before the transfer was interrupted.
  const bool resentAfter = !sent_.empty() && std::equal(frame, frame + 7, sent_.back().frame.begin());
  for (const Transfer& t : dead_) {
    if (resentAfter && sent_.size() > t.sentBefore) continue;
    bool ours = false;
    if (t.kind == Transfer::Dump) {
      // The word it stood at or the next one; "EEP" reads EEPROM 1 itself at the address in its
      // edit and at 03FF (the camera status).
      const DumpKind& k = dumpKind(t.dump);
      const int address = k.registerRead ? frame[1] : frame[1] << 8 | frame[2];
      ours = frame[0] == k.readClass && (address == t.lastAddress || address == t.lastAddress + 1) &&
             !(k.readClass == 0x90 && (address == eepReadAddress() || address == 0x3FF));
    } else if (t.kind == Transfer::Upload) {
      for (size_t i = t.current; i < t.lines.size() && !ours; ++i) {
        ours = std::equal(t.lines[i].begin(), t.lines[i].end(), frame);
      }
    } else {
      const uint16_t address = static_cast<uint16_t>(frame[1] << 8 | frame[2]);
      for (const Transfer::Word& w : t.words) {
        ours = ours || (frame[0] == w.readClass && address == w.address);
      }
      ours = ours && !(frame[0] == 0x90 && (address == eepReadAddress() || address == 0x3FF));
    }
    if (ours) {
      fail("5.frame." + t.tag + "." + t.kindName(),
           "the " + t.what() + " was interrupted by " + t.by + " at step " + std::to_string(t.step) +
               ", and later the tool still sent its frame " + hex(frame));
      return;
    }
  }
}

void Harness::checkInterruptedLeftovers() {
  for (const Transfer& t : dead_) {
    if (t.kind == Transfer::Dump && !t.fileExisted && exists(t.path)) {
      fail("5.file." + t.tag + ".dump", "the " + t.what() + " was interrupted by " + t.by + " at step " +
                                            std::to_string(t.step) + ", and later its file was written");
      return;
    }
    const int bar = mw->form.get<tk::ProgressBar>(t.bar).position();
    if (bar != t.barAt) {
      fail("5.bar." + t.tag + "." + t.kindName(),
           "the " + t.what() + " was interrupted by " + t.by + " at step " + std::to_string(t.step) +
               ", and later its progress bar " + t.bar + " moved from " + std::to_string(t.barAt) + " to " +
               std::to_string(bar));
      return;
    }
  }
}

// 2 and 3: a transfer ends with its file, its list, its reset line, or a message; never silently.
void Harness::checkTransferEnds() {
  if (!active_ || active_->ended || active_->interrupted) return;
  Transfer& t = *active_;
  if (t.kind == Transfer::Dump && exists(t.path)) {
    checkDumpFile();
    return;
  }
  const bool running = mw->link->busy() != 0 || mw->resender->active() || compareWaiting();
  if (running) return;
  fail(t.kind == Transfer::Upload ? "3.silent.upload" : "2.silent." + t.kindName(),
       "the " + t.what() + " stopped with the link free, without " +
           (t.kind == Transfer::Dump     ? "its file"
            : t.kind == Transfer::Upload ? "its reset line"
                                         : "its list") +
           " and without a message");
}

std::string Harness::snapshotPage(std::map<std::string, std::string>& out) {
  out.clear();
  const tk::Control* page = mw->PageControl1->activePage();
  std::vector<const tk::Control*> todo{page};
  while (!todo.empty()) {
    const tk::Control* c = todo.back();
    todo.pop_back();
    for (const tk::Control* child : c->children()) {
      if (child->kind() == tk::Kind::Timer) continue;
      out[child->name()] = child->valueText();
      todo.push_back(child);
    }
  }
  return page ? page->caption() : "";
}

// 6. Once idle after a clean chain, every control of the page shows the camera's value: what a
// clean reading of the same page shows, read twice so that live values are left out.
void Harness::checkPageShowsCamera() {
  if (!params_.everyAnswer || !chainClean_ || verified_ || verifying_ || !ok()) return;
  if (!idle() || line.lineBusy() || line.unplugged() || mw->resender->active() || connecting() ||
      compareWaiting() || (active_ && !active_->ended && !active_->interrupted)) {
    return;
  }
  verified_ = true;
  verifying_ = true;
  const std::string page = page_;
  std::map<std::string, std::string> shownNow, clean1, clean2;
  snapshotPage(shownNow);
  const std::string other = page == "ALC" ? "Col" : "ALC";
  note("   reading \"" + page + "\" again on a clean line");
  line.clean = true;
  auto readAgain = [&](std::map<std::string, std::string>& into) {
    inAction_ = true;
    mw->PageControl1->userSelect(mw->PageControl1->indexOfCaption(other));
    inAction_ = false;
    noteOwnWaiting();
    runUntilIdle(10000);
    inAction_ = true;
    mw->PageControl1->userSelect(mw->PageControl1->indexOfCaption(page));
    inAction_ = false;
    noteOwnWaiting();
    runUntilIdle(10000);
    snapshotPage(into);
  };
  readAgain(clean1);
  readAgain(clean2);
  line.clean = false;
  verifying_ = false;
  lastProgress_ = clock.nowMs();
  std::string diff;
  for (const auto& [name, value] : clean1) {
    if (clean2[name] != value || shownNow[name] == value) continue;  // live, or as shown
    diff += " " + name + " showed \"" + shownNow[name].substr(0, 40) + "\", the camera's \"" +
            value.substr(0, 40) + "\";";
  }
  if (!diff.empty())
    fail("6", "after a clean chain the page \"" + page + "\" did not show the camera's values:" + diff);
}

std::string replay(const CameraParams& params, const std::vector<Step>& steps,
                   const std::vector<std::string>& ignore) {
  Harness h(params);
  h.ignore(ignore);
  for (const Step& s : steps) {
    if (!h.run(s)) return h.report();
  }
  h.finish();
  return h.report();
}

}  // namespace prop
