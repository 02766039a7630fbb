// A state-machine property test of the link: RapidCheck generates a camera (how it words its
// answers, how its line treats them) and a sequence of what a person does with the whole tool
// (pages, controls, dumps, uploads, compares, Cancel, Reset, the cable, the resend menu, time
// passing); the harness runs them against the real main window on the virtual clock and checks
// the link's invariants as the line runs and after every step. A failure shrinks to a short
// sequence, printed as the steps::... calls that replay it (regressions_test.cpp).
//
//   velnor_property_tests                        a bounded run (see property_main.cpp)
//   VELNOR_PROPERTY_RUNS=2000 velnor_property_tests   the soak
//   RC_PARAMS="seed=N max_success=M max_size=S"  RapidCheck's own settings
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include <memory>
#include <string>
#include <vector>

#include "property/harness.h"

namespace prop {

// RapidCheck prints a generated camera as the C++ that builds it.
void showValue(const CameraParams& p, std::ostream& os) {
  showParams(p, os);
}

namespace {

// What the steps may do next depends only on what they did before: the page shown and the cable.
struct Model {
  std::string page = "EASY";
  bool plugged = true;
};

using Command = rc::state::Command<Model, Harness>;

class Act : public Command {
 public:
  explicit Act(Step s) : step_(std::move(s)) {}

  void checkPreconditions(const Model& m) const override {
    switch (step_.kind) {
      case Step::Kind::Control: {
        const ControlSpec* c = findControl(step_.name);
        RC_PRE(c != nullptr && m.page == c->page);
        break;
      }
      case Step::Kind::Dump:
      case Step::Kind::Upload:
      case Step::Kind::Compare:
        RC_PRE(m.page == std::string("EEP"));
        break;
      case Step::Kind::Unplug:
        RC_PRE(m.plugged);
        break;
      case Step::Kind::Replug:
        RC_PRE(!m.plugged);
        break;
      default:
        break;
    }
  }
  void apply(Model& m) const override {
    if (step_.kind == Step::Kind::Page) m.page = step_.name;
    if (step_.kind == Step::Kind::Unplug) m.plugged = false;
    if (step_.kind == Step::Kind::Replug) m.plugged = true;
  }
  void run(const Model&, Harness& h) const override {
    if (!h.run(step_)) RC_FAIL(h.report());
  }
  void show(std::ostream& os) const override { prop::show(step_, os); }

 private:
  Step step_;
};

using CommandPtr = std::shared_ptr<const Command>;

// Words that make an answer repeat its own echo: c 00 l X c 00 l.
uint16_t echoingWord(uint8_t c0, uint16_t address) {
  const auto lo = static_cast<uint8_t>(address & 0xFF);
  return static_cast<uint16_t>(((0x100 - ((2 * c0 + 2 * lo) & 0xFF)) & 0xFF) << 8 | c0);
}

rc::Gen<FileLine> wordLine() {
  return rc::gen::exec([] {
    FileLine l;
    l.c0 = *rc::gen::element<uint8_t>(0x92, 0x9C, 0x9E);
    const int top = l.c0 == 0x9E ? 0xFF : 0x3FE;
    // Now and then one word past the top: a camera may wrap it or refuse it.
    l.address = static_cast<uint16_t>(*rc::gen::weightedElement<int>(
        {{8, *rc::gen::inRange(0, 16)}, {8, *rc::gen::inRange(0, top + 1)}, {1, l.c0 == 0x9E ? 0x100 : 0x400}}));
    l.word = *rc::gen::oneOf(rc::gen::arbitrary<uint16_t>(), rc::gen::just(echoingWord(l.c0, l.address)));
    l.cameraWord = *rc::gen::arbitrary<bool>();
    return l;
  });
}

// Word writes, no two to the same place, and for uploads maybe the focus step among them.
std::vector<FileLine> fileLines(bool focusStep) {
  auto lines =
      *rc::gen::container<std::vector<FileLine>>(static_cast<size_t>(*rc::gen::inRange(1, 7)), wordLine());
  std::vector<FileLine> out;
  for (const FileLine& l : lines) {
    const bool twice = std::any_of(out.begin(), out.end(),
                                   [&](const FileLine& o) { return o.c0 == l.c0 && o.address == l.address; });
    if (!twice) out.push_back(l);
  }
  if (focusStep && *rc::gen::arbitrary<bool>()) {
    const auto at = static_cast<size_t>(*rc::gen::inRange<size_t>(0, out.size() + 1));
    out.insert(out.begin() + static_cast<long>(at), FileLine{0x83, 0, 0, false});
  }
  return out;
}

CommandPtr act(Step s) {
  return std::make_shared<const Act>(std::move(s));
}

rc::Gen<CommandPtr> nextStep(const Model& m) {
  return rc::gen::exec([m]() -> CommandPtr {
    std::vector<const ControlSpec*> controls;
    for (const ControlSpec& c : kControls) {
      if (m.page == c.page) controls.push_back(&c);
    }
    const bool eep = m.page == "EEP";
    enum { Page, Control, Dump, Upload, Compare, Cancel, Reset, Unplug, Replug, Resends, Noise, Short, Long };
    const int what = *rc::gen::weightedElement<int>({
        {10, Page},
        {controls.empty() ? 0u : 8u, Control},
        {eep ? 4u : 0u, Dump},
        {eep ? 3u : 0u, Upload},
        {eep ? 3u : 0u, Compare},
        {3, Cancel},
        {1, Reset},
        {m.plugged ? 1u : 0u, Unplug},
        {m.plugged ? 0u : 6u, Replug},
        {1, Resends},
        {1, Noise},
        {14, Short},
        {5, Long},
    });
    const auto seed = *rc::gen::arbitrary<uint32_t>();
    switch (what) {
      case Page:
        return act(steps::page(*rc::gen::elementOf(kPages), seed));
      case Control: {
        const ControlSpec* c = *rc::gen::elementOf(controls);
        return act(steps::control(c->name, *rc::gen::inRange(0, c->values), seed));
      }
      case Dump: {
        const auto which = *rc::gen::weightedElement<DumpOf>(
            {{4, DumpOf::DspEeprom}, {4, DumpOf::DspSend}, {1, DumpOf::Eeprom2}, {1, DumpOf::Eeprom1}});
        return act(steps::dump(which, which == DumpOf::DspSend && *rc::gen::arbitrary<bool>(), seed));
      }
      case Upload:
        return act(steps::upload(fileLines(true), *rc::gen::arbitrary<bool>(), seed));
      case Compare:
        return act(steps::compare(fileLines(false), seed));
      case Cancel:
        return act(steps::cancel(seed));
      case Reset:
        return act(steps::reset(seed));
      case Unplug:
        return act(steps::unplug(seed));
      case Replug:
        return act(steps::replug(seed));
      case Resends:
        return act(steps::resends(seed));
      case Noise:
        return act(steps::noise(seed));
      case Short:
        return act(steps::wait(*rc::gen::inRange(1, 1500), seed));
      default:
        return act(steps::wait(*rc::gen::inRange(2000, 13001), seed));
    }
  });
}

int perMille() {
  return *rc::gen::oneOf(rc::gen::just(0), rc::gen::inRange(1, 151));
}

rc::Gen<CameraParams> cameras() {
  return rc::gen::exec([] {
    CameraParams p;
    p.everyAnswer = *rc::gen::arbitrary<bool>();
    p.baud = *rc::gen::element(38400, 19200, 9600);
    if (!*rc::gen::weightedElement<bool>({{1, true}, {3, false}})) {
      p.faults.lost = perMille();
      p.faults.late = perMille();
      p.faults.duplicate = perMille();
      p.faults.partial = perMille();
      p.faults.flip = perMille();
      p.faults.stray = perMille();
      p.faults.burst = perMille();
      p.faults.error = perMille();
      p.faults.trailing = perMille();
      p.faults.dropMiddle = perMille();
      p.faults.chunked = perMille();
      p.faults.errorVariant = perMille();
    }
    if (p.everyAnswer) p.faults.lost = p.faults.partial = p.faults.flip = p.faults.burst = p.faults.dropMiddle = 0;
    p.lateMaxMs = *rc::gen::inRange(1, 5001);
    p.errorForm = *rc::gen::inRange(-1, 4);
    p.wrapAddresses = *rc::gen::arbitrary<bool>();
    p.crlf = *rc::gen::weightedElement<bool>({{1, true}, {4, false}});
    p.dataInR1 = *rc::gen::arbitrary<bool>();
    p.lateReset = *rc::gen::arbitrary<bool>();
    p.resetLateMs = *rc::gen::inRange(0, 3001);
    p.collisions = *rc::gen::oneOf(rc::gen::just(0), rc::gen::inRange(1, 301));
    p.memorySeed = *rc::gen::arbitrary<uint32_t>();
    return p;
  });
}

}  // namespace
}  // namespace prop

// The link's invariants hold whatever the camera and the person do: one frame outstanding,
// exact dumps, confirmed uploads, no waiting forever for a camera that answers, nothing of an
// interrupted transfer afterwards, and pages that show the camera's values.
RC_GTEST_PROP(LinkProperty, TheLinkKeepsItsInvariantsWhateverTheCameraAndThePersonDo, ()) {
  const prop::CameraParams camera = *prop::cameras();
  prop::Harness harness(camera);
  rc::state::check(prop::Model{}, harness, &prop::nextStep);
  if (!harness.finish()) RC_FAIL(harness.report());
}
