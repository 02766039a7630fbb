// Soak run of the whole tool on a faulty line: the main window on the Qt serial port of a real
// pseudo-terminal, the simulated camera on the other end striking its replies with random faults
// from a seed. A driver acts as a person would: changes pages (each runs its read chain), runs
// uploads, dumps and the monitor loop, and presses "Cancel" when a command stays outstanding.
//
//   velnor_soak [--transactions N] [--seed S] [--rate R] [--probe-ms MS] [--check-every N]
//               [--dir PATH]
//
// --probe-ms sets the interval of the connection timers (the probe and the settle, 1000 ms in
// the tool): with a stall in every few dozen replies, the tool's own pace would make a long run
// last hours.
//
// Checks, reported as figures at the end (exit status 1 when any check failed):
//   - no frame goes on the line while the one before it is still outstanding: answered only by
//     the camera's answer to that very frame, not by a repeated or late answer to an earlier one;
//   - every reply the tool accepted is one the camera really sent, or else is counted: random
//     bytes pass the checksum by chance (about 1 in 256 candidate frames), which no tool can tell;
//   - the controls show the camera's state: at every Nth page change (--check-every, 8 unless
//     told), once that page's chain has run to its end on the faulty line, its controls are compared with
//     two clean readings of the same page (the faults held off, late replies let in first). A
//     control the two clean readings agree on must show the same in the faulty reading; one they
//     disagree on shows something live (a counter, moving RAM) and is left out. A difference is
//     a failure unless the control was changed by a chance frame (above) or by one of the two
//     replies after it (a chance frame taken for the reply puts the chain one reply out of step).
//     A chain that an error reply, or a reply to another command, ended early leaves the rest of
//     the page as it was, by design; the person then reads the page again, and so does the soak;
//   - every stall ended by "Cancel" is followed by a reply within the probe time;
//   - every dump file is either complete and correct or absent, and no temporary file stays;
//   - resident memory at the start and the end.
#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>

#include "bench/resident.h"
#include "camsim/camera.h"
#include "camsim/faithful.h"
#include "camsim/pty_server.h"
#include "link/frame.h"
#include "link/link.h"
#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "qt/qt_serial_port.h"
#include "shell/main_window.h"
#include "toolkit/control.h"
#include "toolkit/dialogs.h"
#include "toolkit/screen.h"
#include "toolkit/value_text.h"

namespace {

// Remembers every reply the camera sealed, before the line damages it, and which command each
// answered.
class RecordingCamera : public camsim::Camera {
 public:
  using Camera::Camera;
  std::mutex m;
  std::set<std::string> sent;  // hex of R0..R6, and of the same reply marked as an error
  // command hex -> the last replies it got (a few: a reply on its way can be older than the last)
  std::map<std::string, std::deque<std::string>> answers;
  bool answered(const std::string& command, const std::string& reply) const {
    auto a = answers.find(command);
    return a != answers.end() && std::find(a->second.begin(), a->second.end(), reply) != a->second.end();
  }

 protected:
  camsim::Frame answer(const camsim::Frame& cmd) override {
    camsim::Frame r = Camera::answer(cmd);
    camsim::Frame sealed = r;
    camsim::seal(sealed);
    camsim::Frame command = cmd;
    std::lock_guard<std::mutex> lock(m);
    sent.insert(hex(sealed));
    auto& a = answers[hex(command)];
    a.push_back(hex(sealed));
    // The error reply the line may turn it into, in every form the camera words one.
    for (camsim::ErrorForm form : camsim::kErrorForms) {
      const std::string error = hex(camsim::errorReply(sealed, form));
      sent.insert(error);
      a.push_back(error);
    }
    while (a.size() > 40) a.pop_front();
    return r;
  }

 public:
  static std::string hex(const camsim::Frame& f) { return velnor::frameHex(f.data()); }
};

// Answers every box with OK and every file dialog from a queue.
class Dialogs : public tk::Dialogs {
 public:
  std::vector<std::string> files;
  uint64_t boxes = 0, uploadsComplete = 0, giveUps = 0, uploadGiveUps = 0, dumpGiveUps = 0;
  bool gaveUp = false;
  // Shows what led to a box (verbose runs).
  std::function<void()> onBox;
  tk::Answer message(const std::string&, const std::string& text, tk::Buttons, tk::Icon,
                     const std::string& detail) override {
    // "Cancel" during a transfer asks first: the soak means it.
    if (text.find(" is still running. Stop it") != std::string::npos) return tk::Answer::Yes;
    ++boxes;
    // A transfer gave a word up after its last try: nothing is outstanding any more.
    if (text.find(" stopped at ") != std::string::npos) {
      ++giveUps;
      if (text.rfind("The upload", 0) == 0) ++uploadGiveUps;
      if (text.find(" dump stopped at ") != std::string::npos) ++dumpGiveUps;
      gaveUp = true;
    }
    // The EEP page offers to compare once an upload has gone out whole.
    if (text.rfind("Compare the camera with", 0) == 0) ++uploadsComplete;
    if (std::getenv("VELNOR_SOAK_VERBOSE")) {
      std::fprintf(stderr, "box: %s %s\n", text.c_str(), detail.c_str());
      if (onBox) onBox();
    }
    return tk::Answer::Ok;
  }
  std::optional<std::string> next() {
    if (files.empty()) return std::nullopt;
    std::string f = files.front();
    files.erase(files.begin());
    return f;
  }
  std::optional<std::string> openFile(const tk::FileDialogSpec&) override { return next(); }
  std::optional<std::string> saveFile(const tk::FileDialogSpec&) override { return next(); }
};

// What every control on a page shows, as the automation contract reads it.
using Snapshot = std::map<std::string, std::string>;
void snapshot(const tk::Control& c, Snapshot* out) {
  for (const tk::Control* child : c.children()) {
    if (child->kind() == tk::Kind::Timer) continue;
    (*out)[child->name()] = child->valueText();
    snapshot(*child, out);
  }
}

std::string commandLine(uint8_t c0, int address, int word) {
  char b[16];
  std::snprintf(b, sizeof b, "%02X%04X%04X\r\n", c0, address, word);
  return b;
}

struct Options {
  uint64_t transactions = 100000;
  uint64_t seed = 1;
  double rate = 0.01;
  int probeMs = 1000;
  int checkEvery = 8;
  std::string dir;
};

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return false;
    std::string v = argv[++i];
    if (a == "--transactions") o->transactions = std::strtoull(v.c_str(), nullptr, 10);
    else if (a == "--seed") o->seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (a == "--rate") o->rate = std::atof(v.c_str());
    else if (a == "--dir") o->dir = v;
    else if (a == "--probe-ms") o->probeMs = std::atoi(v.c_str());
    else if (a == "--check-every") o->checkEvery = std::atoi(v.c_str());
    else return false;
  }
  return o->transactions > 0 && o->rate >= 0 && o->rate <= 1 && o->probeMs >= 10 && o->checkEvery >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, &opt)) {
    std::fprintf(stderr,
                 "usage: velnor_soak [--transactions N] [--seed S] [--rate R] [--probe-ms MS] [--check-every N] "
                 "[--dir PATH]\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  namespace fs = std::filesystem;
  bool ownDir = opt.dir.empty();
  if (ownDir) {
    std::string pattern = (fs::temp_directory_path() / "velnor-soak-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 2;
    opt.dir = pattern;
  }

  RecordingCamera cam(9600, 1);
  camsim::installFaithfulHandlers(cam);
  // Memory data that collide with the answers' echo and with each other, not a counter that never
  // does: a frame read out of step would pass for an answer.
  camsim::fillColliding(cam.mem);
  cam.lateMs = 400;
  cam.setFaultRates(camsim::FaultRates::all(opt.rate), opt.seed);
  // Every answer form a camera may use: error replies in a form drawn at random, a reset
  // answered late, wrapped EEPROM addresses, data in R1.
  cam.setForms(camsim::AnswerForms::all());
  camsim::PtyServer server(cam);
  std::string err;
  if (!server.open(&err)) {
    std::fprintf(stderr, "velnor_soak: %s\n", err.c_str());
    return 2;
  }
  server.start();

  int failures = 0;
  auto fail = [&](const char* what, const std::string& more) {
    ++failures;
    std::fprintf(stderr, "FAIL (seed %llu): %s %s\n", static_cast<unsigned long long>(opt.seed), what, more.c_str());
  };
  {
    velnor::qt::QtScheduler scheduler;
    velnor::qt::QtPump pump(scheduler);
    Dialogs dialogs;
    tk::Screen screen;
    velnor::qt::QtSerialPort port(server.slavePath());
    velnor::MainWindow mw(scheduler, dialogs, screen, port, velnor::Level::Debug);
    auto& link = *mw.link;
    dialogs.onBox = [&mw] {
      const std::string t = mw.monitor->text(-1);
      size_t from = t.size();
      for (int n = 0; n < 40 && from > 0; ++n) from = t.rfind('\n', from - 2) + 1;
      std::fprintf(stderr, "%s", t.substr(from).c_str());
    };
    auto timer = [&](const char* t) { return mw.form.get<tk::Timer>(t).running(); };

    uint64_t transactions = 0, overlapping = 0, undecodable = 0, stalls = 0, recoveries = 0, slowRecoveries = 0;
    uint64_t dumpsComplete = 0, dumpsAbsent = 0, uploads = 0, loops = 0, pages = 0, resends = 0;
    uint64_t checks = 0, checkedControls = 0, liveControls = 0, mismatches = 0, chanceMismatches = 0,
             checksSkipped = 0;
    // Controls a chance frame, or a reply just after one, changed: they may show what no camera
    // sent until their page is read again.
    std::set<std::string> touchedByChance;
    Snapshot beforeTainted;
    bool taintPending = false;
    int taintLeft = 0;
    auto wholeForm = [&] {
      Snapshot s;
      snapshot(mw.form, &s);
      return s;
    };
    auto closeTaint = [&] {
      if (!taintPending) return;
      taintPending = false;
      Snapshot after = wholeForm();
      for (const auto& [name, value] : after) {
        if (beforeTainted[name] != value) touchedByChance.insert(name);
      }
    };
    bool awaiting = false;
    // C0C1 of the last frame sent and of the last reply accepted: a chain ran to its end when
    // its last reply answered its last read.
    std::string lastSent, lastAnswer, lastSentFrame;
    uint64_t readAgain = 0;
    QElapsedTimer sinceRx, sinceCancel;
    sinceRx.start();
    bool recovering = false;
    // The last things that happened, shown with a failure when VELNOR_SOAK_VERBOSE is set.
    std::deque<std::string> history;
    auto note = [&](const std::string& what) {
      history.push_back(what);
      if (history.size() > 80) history.pop_front();
    };
    link.trace = [&](const char* dir, const std::string& hex) {
      std::string d = dir;
      note(d + " " + hex);
      closeTaint();
      if (d == "TX") {
        if (dialogs.gaveUp) {
          dialogs.gaveUp = false;
          awaiting = false;
          if (std::getenv("VELNOR_SOAK_VERBOSE")) {
            for (size_t i = history.size() > 30 ? history.size() - 30 : 0; i < history.size(); ++i) {
              std::fprintf(stderr, "  %s\n", history[i].c_str());
            }
          }
        }
        bool probe = hex.rfind("8911", 0) == 0 && timer("PONTimer1");
        // A transfer sends the same frame again once it has given the try before up.
        bool resend = awaiting && hex == lastSentFrame;
        if (resend) ++resends;
        if (awaiting && !probe && !resend) {
          ++overlapping;
          // The line just before, always: this failure depends on timing and may not come again.
          for (size_t i = history.size() > 16 ? history.size() - 16 : 0; i < history.size(); ++i) {
            std::fprintf(stderr, "  %s\n", history[i].c_str());
          }
          fail("frame sent while one is outstanding:", hex);
        }
        // The reset line of an upload and "Reset" are not answered.
        awaiting = hex.rfind("8F", 0) != 0;
        lastSent = hex.substr(0, 4);
        lastSentFrame = hex;
      } else if (d == "RX") {
        {
          std::lock_guard<std::mutex> lock(cam.m);
          // A frame the camera never sent is taken for the answer too: no tool can tell.
          if (cam.answered(lastSentFrame, hex) || !cam.sent.count(hex)) awaiting = false;
        }
        lastAnswer = hex.substr(0, 4);
        ++transactions;
        sinceRx.restart();
        if (recovering) {
          recovering = false;
          ++recoveries;
          if (sinceCancel.elapsed() > 2 * opt.probeMs + 500) ++slowRecoveries;
        }
        std::lock_guard<std::mutex> lock(cam.m);
        bool genuine = cam.sent.count(hex) > 0;
        if (!genuine) {
          // Random bytes on the line make a frame with a valid checksum about once in 256
          // tries; the tool cannot tell such a frame from a reply. Counted, and listed.
          ++undecodable;
          taintLeft = 3;
          if (std::getenv("VELNOR_SOAK_VERBOSE")) std::fprintf(stderr, "chance frame accepted: %s\n", hex.c_str());
        }
        if (taintLeft > 0) {
          --taintLeft;
          beforeTainted = wholeForm();
          taintPending = true;
        }
      }
    };
    // What became of a reply no handler took, for the history shown with a failure.
    link.fateObservers.push_back([&](const char* fate) { note(std::string("   ") + fate); });
    for (const char* t : {"PONTimer1", "PONTimer2", "BaudTimer1"}) mw.form.get<tk::Timer>(t).setInterval(opt.probeMs);
    mw.FormCreate(0);
    mw.form.show();

    std::mt19937_64 rng(opt.seed ^ 0x5eed);
    std::string upload = opt.dir + "/upload.dat";
    {
      std::string bytes;
      for (int a = 0; a < 1023; ++a) bytes += commandLine(0x92, a, camsim::collidingWord(0x92, static_cast<uint16_t>(a)));
      bytes += "8F00000000\r\n";
      std::ofstream(upload, std::ios::binary) << bytes;
    }
    std::string expectedDump;
    for (int a = 0; a < 256; ++a) expectedDump += commandLine(0x9E, a, camsim::collidingWord(0x9D, static_cast<uint16_t>(a)));
    expectedDump += "8F00000000\r\n";
    std::vector<std::string> dumps;
    const char* kPages[] = {"EASY", "EASY2", "ALC", "BLC", "Col", "Fac", "Len", "Mot", "Pos",
                            "Oth",  "Kiz",   "DSP", "EEP", "Tool", "RM", "MDP", "Wadj"};
    bool loopOn = false;

    auto probingNow = [&] { return timer("PONTimer1") || timer("PONTimer2") || timer("BaudTimer1"); };
    // The chain has ended: nothing outstanding and no connection timer running, for a moment.
    auto settled = [&](int ms) {
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < ms) {
        if (pump.waitFor(static_cast<int>(ms - t.elapsed()), [&] { return link.busy() != 1 && !probingNow(); }) &&
            !pump.waitFor(30, [&] { return link.busy() == 1 || probingNow(); })) {
          return true;
        }
      }
      return false;
    };
    auto select = [&](const std::string& caption) {
      note("clean reading: " + caption);
      mw.PageControl1->userSelect(mw.PageControl1->indexOfCaption(caption));
      return settled(5000);
    };
    std::string checkPage, returnTo;
    // The faulty reading of the active page against two clean ones.
    auto compareWithCleanReadings = [&] {
      const std::string page = checkPage;
      checkPage.clear();
      const tk::Control* sheet = mw.PageControl1->activePage();
      if (!sheet || sheet->caption() != page) return;
      server.withCamera([](camsim::Camera& c) { c.faultsPaused = true; });
      // Late and repeated replies from the faulty stretch arrive and are routed first.
      pump.waitFor(cam.lateMs + 200, [] { return false; });
      bool ok = settled(3000);
      closeTaint();
      Snapshot faulty, clean1, clean2;
      snapshot(*sheet, &faulty);
      const std::deque<std::string> faultyHistory = history;
      const std::string other = page == "EASY" ? "ALC" : "EASY";
      ok = ok && select(other) && select(page);
      snapshot(*sheet, &clean1);
      ok = ok && select(other) && select(page);
      snapshot(*sheet, &clean2);
      server.withCamera([](camsim::Camera& c) { c.faultsPaused = false; });
      if (!ok) {
        // A clean reading that never ended is a failure of its own, shown by the stall checks.
        ++checksSkipped;
        return;
      }
      ++checks;
      std::string diff;
      for (const auto& [name, value] : clean1) {
        if (clean2[name] != value) {
          ++liveControls;
          continue;
        }
        ++checkedControls;
        if (faulty[name] == value) continue;
        if (touchedByChance.count(name)) {
          ++chanceMismatches;
          if (std::getenv("VELNOR_SOAK_VERBOSE")) std::fprintf(stderr, "after a chance frame: %s on %s\n", name.c_str(), page.c_str());
          continue;
        }
        ++mismatches;
        diff += " " + name + "='" + faulty[name].substr(0, 40) + "' camera '" + value.substr(0, 40) + "'";
      }
      if (!diff.empty() && std::getenv("VELNOR_SOAK_VERBOSE")) {
        for (const std::string& h : faultyHistory) std::fprintf(stderr, "  %s\n", h.c_str());
      }
      if (!diff.empty()) fail(("controls differ from the camera on \"" + page + "\":").c_str(), diff);
      // This page's controls now show the camera's state again.
      for (const auto& [name, value] : clean2) touchedByChance.erase(name);
    };

    long rssStart = -1;
    QElapsedTimer wall;
    wall.start();
    uint64_t lastReport = 0;
    while (transactions < opt.transactions) {
      pump.waitFor(5, [] { return false; });
      closeTaint();
      bool probing = probingNow();
      if (rssStart < 0 && transactions > 200) rssStart = residentKiB();
      if (transactions - lastReport >= 10000) {
        lastReport = transactions;
        // The camera's own log of commands is of no use here and would grow without end.
        server.withCamera([](camsim::Camera& c) { c.commands.clear(); });
        std::fprintf(stderr, "%llu transactions, %ld kB\n", static_cast<unsigned long long>(transactions), residentKiB());
      }
      if (loopOn) {
        // Unticking "Repeat" sends nothing; the pass under way runs to its end.
        mw.form.get<tk::CheckBox>("IRepeat").userClick();
        loopOn = false;
      }
      if (link.busy() == 1 && !probing) {
        // A command stays outstanding: the person waits a moment, then presses "Cancel". A
        // transfer that resends ends by itself, at the latest once its word's last try failed.
        const bool resending = mw.resender->active() && mw.resender->enabled();
        if (!resending && sinceRx.elapsed() > std::max(60, opt.probeMs / 4)) {
          ++stalls;
          awaiting = false;
          recovering = true;
          sinceCancel.restart();
          note("Cancel");
          mw.form.get<tk::Button>("CancelPush").userClick();
        }
        continue;
      }
      if (recovering && sinceCancel.elapsed() > 3 * opt.probeMs + 1000) {
        fail("no reply after Cancel within the probe time", "");
        recovering = false;
      }
      if (probing || link.busy() == 1) continue;
      if (!returnTo.empty()) {
        mw.PageControl1->userSelect(mw.PageControl1->indexOfCaption(returnTo));
        returnTo.clear();
        continue;
      }
      if (!checkPage.empty()) {
        if (lastAnswer != lastSent) {
          // The chain stopped early: the person selects the page again (another page first).
          ++readAgain;
          note("read again");
          returnTo = checkPage;
          mw.PageControl1->userSelect(mw.PageControl1->indexOfCaption(checkPage == "EASY" ? "ALC" : "EASY"));
          continue;
        }
        compareWithCleanReadings();
        continue;
      }
      // The line is free: the next thing a person does.
      int pick = static_cast<int>(rng() % 10);
      if (pick < 6) {
        const char* page = kPages[rng() % (sizeof kPages / sizeof *kPages)];
        note(std::string("page ") + page);
        mw.PageControl1->userSelect(mw.PageControl1->indexOfCaption(page));
        ++pages;
        if (pages % static_cast<uint64_t>(opt.checkEvery) == 0) checkPage = page;
      } else if (pick == 6 || pick == 7) {
        mw.PageControl1->userSelect(mw.PageControl1->indexOfCaption("EEP"));
        pump.waitFor(5, [] { return false; });
        if (link.busy() == 1) continue;
        if (pick == 6) {
          std::string path = opt.dir + "/dump-" + std::to_string(dumps.size()) + ".dat";
          dumps.push_back(path);
          dialogs.files.push_back(path);
          mw.form.get<tk::Button>("CDSPtoP").userClick();
        } else {
          dialogs.files.push_back(upload);
          mw.form.get<tk::Button>("PtoC0").userClick();
          ++uploads;
        }
      } else {
        // The monitor loop for a little while.
        mw.PageControl1->userSelect(mw.PageControl1->indexOfCaption("EASY"));
        mw.form.get<tk::CheckBox>("IRepeat").userClick();
        mw.PageControl1->userSelect(mw.PageControl1->indexOfCaption("ALC"));
        pump.waitFor(static_cast<int>(100 + rng() % 200), [] { return false; });
        loopOn = true;
        ++loops;
      }
    }
    // A transfer under way when the count was reached runs to its end, so that every one is
    // accounted for.
    pump.waitFor(60000, [&] { return !mw.resender->active() && link.busy() == 0; });
    long rssEnd = residentKiB();
    for (const std::string& d : dumps) {
      std::error_code ec;
      if (!fs::exists(d, ec)) {
        ++dumpsAbsent;
        continue;
      }
      std::ifstream in(d, std::ios::binary);
      std::string got((std::istreambuf_iterator<char>(in)), {});
      if (got == expectedDump) ++dumpsComplete;
      else fail("dump file neither complete nor absent:", d);
    }
    // Every upload writes the same words: once one went out whole, the camera holds them all.
    bool uploadExact = true;
    server.withCamera([&](camsim::Camera& c) {
      for (int a = 0; a < 1023; ++a) {
        uploadExact = uploadExact && c.mem.eeprom1[static_cast<size_t>(a)] == camsim::collidingWord(0x92, static_cast<uint16_t>(a));
      }
    });
    if (dialogs.uploadsComplete > 0 && !uploadExact) fail("the camera's EEPROM 1 differs from the uploaded file", "");
    // Every transfer ends complete or with its message: none stops without a word.
    if (dumpsAbsent != dialogs.dumpGiveUps) {
      fail("dumps absent, and dumps that said why:", std::to_string(dumpsAbsent) + ", " + std::to_string(dialogs.dumpGiveUps));
    }
    if (uploads != dialogs.uploadsComplete + dialogs.uploadGiveUps) {
      fail("uploads, complete and given up with a message:", std::to_string(uploads) + ", " +
                                                                 std::to_string(dialogs.uploadsComplete) + " and " +
                                                                 std::to_string(dialogs.uploadGiveUps));
    }
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(opt.dir)) {
      (void)e;
      ++entries;
    }
    if (entries != 1 + dumpsComplete) fail("files left over in", opt.dir);

    camsim::FaultCounts fc;
    server.withCamera([&](camsim::Camera& c) { fc = c.faultCounts(); });
    std::printf("soak: seed %llu, rate %g, %.1f s\n", static_cast<unsigned long long>(opt.seed), opt.rate,
                static_cast<double>(wall.elapsed()) / 1000.0);
    std::printf("transactions (replies accepted): %llu; frames sent: %llu\n",
                static_cast<unsigned long long>(transactions), static_cast<unsigned long long>(link.framesSent));
    std::printf("actions: pages %llu, uploads %llu (complete %llu%s), dumps %zu (complete %llu, absent %llu), "
                "monitor loops %llu; words resent by transfers: %llu, transfers given up: %llu\n",
                static_cast<unsigned long long>(pages), static_cast<unsigned long long>(uploads),
                static_cast<unsigned long long>(dialogs.uploadsComplete), uploadExact ? ", camera byte-exact" : "",
                dumps.size(), static_cast<unsigned long long>(dumpsComplete),
                static_cast<unsigned long long>(dumpsAbsent), static_cast<unsigned long long>(loops),
                static_cast<unsigned long long>(resends), static_cast<unsigned long long>(dialogs.giveUps));
    std::printf("faults over %llu replies: drop %llu, lost byte %llu, flipped bit %llu, stray %llu, duplicate %llu, "
                "late %llu, error reply %llu, garbage burst %llu, trailing bytes %llu, chunked %llu\n",
                static_cast<unsigned long long>(fc.replies), static_cast<unsigned long long>(fc.dropReply),
                static_cast<unsigned long long>(fc.dropByte), static_cast<unsigned long long>(fc.flipBit),
                static_cast<unsigned long long>(fc.stray), static_cast<unsigned long long>(fc.duplicate),
                static_cast<unsigned long long>(fc.late), static_cast<unsigned long long>(fc.errorReply),
                static_cast<unsigned long long>(fc.garbageBurst), static_cast<unsigned long long>(fc.trailing),
                static_cast<unsigned long long>(fc.chunked));
    std::printf("stalls ended by Cancel: %llu, recovered: %llu (slower than the probe: %llu); message boxes: %llu\n",
                static_cast<unsigned long long>(stalls), static_cast<unsigned long long>(recoveries),
                static_cast<unsigned long long>(slowRecoveries), static_cast<unsigned long long>(dialogs.boxes));
    std::printf("frames sent while one was outstanding: %llu; frames accepted that the camera never sent "
                "(valid checksums by chance in damaged or random bytes): %llu\n",
                static_cast<unsigned long long>(overlapping), static_cast<unsigned long long>(undecodable));
    std::printf("controls against the camera: %llu comparisons (%llu skipped; %llu readings ended early and read again), "
                "%llu control readings compared, %llu live ones left out; differing: %llu, of them after a chance "
                "frame: %llu\n",
                static_cast<unsigned long long>(checks), static_cast<unsigned long long>(checksSkipped),
                static_cast<unsigned long long>(readAgain),
                static_cast<unsigned long long>(checkedControls), static_cast<unsigned long long>(liveControls),
                static_cast<unsigned long long>(mismatches + chanceMismatches),
                static_cast<unsigned long long>(chanceMismatches));
    std::printf("resident memory: %ld kB after warm-up, %ld kB at the end\n", rssStart, rssEnd);
    if (slowRecoveries > 0) fail("recoveries slower than the probe time", "");
    link.trace = nullptr;
  }
  server.stop();
  if (ownDir) {
    std::error_code ec;
    fs::remove_all(opt.dir, ec);
  }
  std::printf("soak: %s\n", failures == 0 ? "passed" : "FAILED");
  return failures == 0 ? 0 : 1;
}
