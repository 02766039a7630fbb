// The whole tool (the real main window: pages, transfers, link) on the virtual clock, wired to
// the camera model of camera_line.h, with the person's actions as steps and the link's
// invariants checked as the line runs and after every step.
//
// The property test (link_property_test.cpp) generates the steps with RapidCheck; the
// regression tests (regressions_test.cpp) replay shrunk sequences as plain steps. A step prints
// itself as the C++ that builds it, so a counterexample is pasted as it is.
//
// A failure names its check as "invariant.what[.interruption.transfer]", the name that
// VELNOR_PROPERTY_IGNORE takes (a prefix leaves out all the checks under it):
//   1.due, 1.flight.{stale,shifted,error}     a frame while one is outstanding (and what was taken)
//   2.file, 2.list, 2.message, 2.silent.*     dump files and compare lists exact, or a message
//   3.twice, 3.unconfirmed, 3.silent.upload   upload lines confirmed in order, non-word lines once
//   4.stall.{nothing-due,taken,unanswered.passed-over,unanswered.unheard}, 4.hint
//   5.{frame,message,list,file,bar}.{page,cancel,reset,cable,resends}.{dump,upload,compare},
//   5.resend                                  nothing of an interrupted transfer afterwards
//   6                                         the page shows the camera's values
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "property/camera_line.h"
#include "shell/main_window.h"
#include "toolkit/dialogs.h"
#include "toolkit/screen.h"
#include "toolkit/virtual_clock.h"

namespace prop {

// One line of a command file the person uploads or compares with.
struct FileLine {
  uint8_t c0 = 0x92;  // 0x92, 0x9C, 0x9E word writes; 0x83 the focus step "8392000100"
  uint16_t address = 0;
  uint16_t word = 0;
  bool cameraWord = false;  // compare files: the word the camera holds there
};

// The dumps of "EEP", in the order of their groups.
enum class DumpOf { Eeprom1, DspEeprom, Eeprom2, DspSend };

struct Step {
  enum class Kind {
    Page,
    Control,
    Dump,
    Upload,
    Compare,
    Cancel,
    Reset,
    Unplug,
    Replug,
    Resends,
    Noise,
    Wait
  };
  Kind kind = Kind::Wait;
  std::string name;   // the page's caption, the control's name
  int value = 0;      // the control's item or text, the dump, the wait in ms, 1: answer Yes to the verify
  bool flag = false;  // dump: the camera's default set ("DSP (send)")
  std::vector<FileLine> lines;
  uint32_t seed = 0;  // what the line does during this step
};
// As the C++ that builds it: steps::page("EEP", 7).
void show(const Step& s, std::ostream& os);
std::string shown(const Step& s);

namespace steps {
Step page(const std::string& caption, uint32_t seed = 0);
Step control(const std::string& name, int value, uint32_t seed = 0);
Step dump(DumpOf which, bool defaultSet, uint32_t seed = 0);
Step upload(std::vector<FileLine> lines, bool verify, uint32_t seed = 0);
Step compare(std::vector<FileLine> lines, uint32_t seed = 0);
Step cancel(uint32_t seed = 0);
Step reset(uint32_t seed = 0);
Step unplug(uint32_t seed = 0);
Step replug(uint32_t seed = 0);
Step resends(uint32_t seed = 0);
Step noise(uint32_t seed = 0);
Step wait(int ms, uint32_t seed = 0);
}  // namespace steps

void showParams(const CameraParams& p, std::ostream& os);

// The pages the steps visit (all shown at the level "debug"), and the controls a person changes.
extern const std::vector<std::string> kPages;
struct ControlSpec {
  const char* page;
  const char* name;
  enum Kind { Radio, Check, Track, Edit, Button } kind;
  int values;                           // items, positions; texts for edits
  std::vector<std::string> texts = {};  // what is typed into an edit
};
extern const std::vector<ControlSpec> kControls;
const ControlSpec* findControl(const std::string& name);

// Message boxes, file dialogs and lists, answered as the steps ask, each one recorded.
class PropDialogs : public tk::Dialogs {
 public:
  std::vector<std::string> files;  // what the next file dialogs answer
  bool verify = false;             // the answer to "Compare the camera with NAME now?"
  std::function<void(const std::string& caption, const std::string& text)> onMessage;
  std::function<void(const std::string& header, const std::vector<std::string>& rows)> onList;
  tk::Answer message(const std::string& caption, const std::string& text, tk::Buttons buttons, tk::Icon,
                     const std::string& detail) override;
  std::optional<std::string> openFile(const tk::FileDialogSpec&) override { return next(); }
  std::optional<std::string> saveFile(const tk::FileDialogSpec&) override { return next(); }
  bool showList(const std::string& caption, const std::string& header,
                const std::vector<std::string>& rows) override;

 private:
  std::optional<std::string> next();
};

class Harness {
 public:
  explicit Harness(const CameraParams& params);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Runs one step and the checks after it. False once an invariant has failed.
  bool run(const Step& s);
  // After the last step the person waits: the line runs 13 s more, and what was left waiting
  // must have ended (a camera that answers every command leaves nothing waiting).
  bool finish();
  bool ok() const { return violations_.empty(); }
  // The first failure: which invariant, what was expected, the steps and the line before it.
  std::string report() const;
  const std::vector<std::string>& violations() const { return violations_; }
  // Checks not reported (VELNOR_PROPERTY_IGNORE="2,5.frame.page" while a known fault is being
  // fixed, to let the run look for others): an invariant, or one of its checks by the name the
  // report gives it.
  static std::vector<std::string> ignored();
  // More checks not reported, for a test that looks at one thing behind another's failure.
  void ignore(const std::vector<std::string>& checks) {
    ignored_.insert(ignored_.end(), checks.begin(), checks.end());
  }

  tk::VirtualClock clock;
  PropDialogs dialogs;
  tk::Screen screen;
  CameraLine line;
  std::unique_ptr<velnor::MainWindow> mw;
  const std::string& folder() const { return dir_; }

 private:
  // A frame the tool sent, and what became of it in the tool's eyes.
  struct Sent {
    Frame frame{};
    int64_t at = 0;
    bool answered = false;  // the tool took a reply as its answer
    bool givenUp = false;   // released without an answer (Cancel, Reset, a resend, the start-up)
    bool resend = false;    // the same frame again after the try before was given up
  };
  // A transfer the person started, as the checks follow it.
  struct Transfer {
    enum Kind { Dump, Upload, Compare } kind = Dump;
    DumpOf dump = DumpOf::DspEeprom;
    bool defaultSet = false;
    int lastAddress = -1;  // the word the dump read last
    bool verify = false;   // the compare offered after an upload
    std::string path;      // the dump's file, the file uploaded or compared
    std::string bar;       // its progress bar
    // Upload: the lines (C0..C4), how often each went out, the line outstanding.
    std::vector<std::array<uint8_t, 5>> lines;
    std::vector<int> sends;
    size_t current = 0;
    // Compare: the words it reads (read class, address, the file's word).
    struct Word {
      uint8_t readClass;
      uint16_t address;
      uint16_t fileWord;
    };
    std::vector<Word> words;
    bool resendsWereOff = false;
    bool ended = false;
    // Interrupted: by what, when, and what stood then.
    bool interrupted = false;
    std::string by;
    std::string tag;  // page, cancel, reset, cable, resends
    int step = 0;
    size_t sentBefore = 0;  // frames sent before it was interrupted
    bool fileExisted = false;
    int barAt = 0;
    std::string what() const;
    std::string kindName() const;  // dump, upload, compare: the last part of a check's name
  };

  // The person's actions.
  void selectPage(const std::string& caption);
  void changeControl(const std::string& name, int value);
  void makeReady();
  bool started(size_t sentBefore) const;
  void startDump(DumpOf which, bool defaultSet);
  void startUpload(const std::vector<FileLine>& lines, bool verify);
  void startCompare(const std::vector<FileLine>& lines);
  void pressCancel();
  void pressReset();
  void pullCable();
  void plugCableIn();
  void toggleResends();
  void lineNoise();
  // Lets time pass on the virtual clock, event by event, checking as it goes.
  void runFor(int64_t ms);
  void runUntilIdle(int64_t limitMs);
  bool idle() const;
  bool compareWaiting() const;
  bool connecting() const;  // the connection start-up runs (probe, settle, line settings)  // the verify
                            // after an upload waits for the camera's restart

  // The observers.
  void onSent(const uint8_t* frame);
  void onTaken();
  void onReleased();
  void onMessage(const std::string& caption, const std::string& text);
  void onList(const std::string& header, const std::vector<std::string>& rows);
  void sample();

  // The checks, one per invariant; each records a violation with what was expected.
  void checkOneOutstanding(const Sent& next);                                              // 1
  void checkDumpFile();                                                                    // 2
  void checkCompareList(const std::vector<std::string>& rows, const std::string& header);  // 2
  void checkUploadLine(const uint8_t* frame);                                              // 3
  bool readBackConfirms(const std::array<uint8_t, 5>& line) const;
  void checkNeverStaysWaiting();                                                           // 4
  void checkNoReplyHint();                                                                 // 4
  void checkNothingAfterInterruption(const uint8_t* frame);                                // 5 (frames)
  void checkInterruptedLeftovers();                                                        // 5 (files, bars)
  void checkPageShowsCamera();                                                             // 6
  void checkTransferEnds();  // 2, 3: ended silently
  // Records a violation of a check named "invariant.what[.interruption]".
  void fail(const std::string& check, const std::string& text);

  void interrupt(const std::string& by, const char* tag);
  void startWatching(Transfer t);
  bool clickToStart(Transfer t, const std::string& button, bool mustRunOn = false);
  std::string expectedDump(DumpOf which, bool defaultSet);
  std::string attribution() const;  // what the reply the tool took last was
  std::string describe(const Frame& f) const;
  uint16_t eepReadAddress() const;
  std::string snapshotPage(std::map<std::string, std::string>& out);
  void note(const std::string& line);

  CameraParams params_;
  std::string dir_;
  int files_ = 0;
  int step_ = 0;
  std::string stepText_;
  std::vector<std::string> steps_;  // what was run, for the report
  std::deque<std::string> log_;     // the latest events on the line
  std::deque<std::string> lineAtFailure_;
  std::vector<std::string> violations_;
  std::vector<std::string> ignored_;

  std::vector<Sent> sent_;
  bool inAction_ = false;
  // A step's command the link held back at the step's end (see noteOwnWaiting()).
  std::optional<std::array<uint8_t, 7>> ownWaiting_;
  void noteOwnWaiting();
  bool startEnded_ = false;  // the transfer being started ended with its message at once
  int starting_ = -1;  // the kind of transfer a click is starting (Transfer::Dump ...), -1: none
  int64_t lastProgress_ = 0;
  bool messageSinceProgress_ = false;
  int64_t busySince_ = -1, lastResendWait_ = -1;
  bool stallExcused_ = false;  // the cable is out, or back in but not reconnected by "Cancel" yet
  // sent_.size() when noise was last put on the line (kNoNoise: never).
  static constexpr size_t kNoNoise = static_cast<size_t>(-1);
  size_t noiseSent_ = kNoNoise;
  int64_t noiseEndsAt_ = -1;  // when the last byte of that noise arrives
  // The reply the tool took last: the bytes, where in the stream it ended, which frame it answered.
  Frame taken_{};
  uint64_t takenEnd_ = 0;
  int takenFor_ = -1;
  // The order of replies taken and spoiled frames.
  uint64_t events_ = 0, takenAt_ = 0, lastBadAt_ = 0;
  bool noiseSinceSent_ = false;  // a spoiled frame or stray bytes since the last frame sent
  bool takenByChance_ = false;   // the reply taken was random bytes, before any sign of noise
  uint64_t heldEnd_ = 0;
  bool resendsOn_ = true;

  std::optional<Transfer> active_;
  std::vector<Transfer> dead_;
  std::vector<std::string> expectedFiles_;  // what the folder may hold

  // The page's chain ran clean (every answer whole, none an error) since it was selected.
  bool chainClean_ = false;
  bool verified_ = false;
  bool verifying_ = false;
  std::string page_ = "EASY";
};

// Runs the steps on a fresh harness, then finish(); the report of the first failure, or "" when
// all passed.
std::string replay(const CameraParams& params, const std::vector<Step>& steps,
                   const std::vector<std::string>& ignore = {});

}  // namespace prop
