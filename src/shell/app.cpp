#include "shell/app.h"

namespace velnor {

App::App(tk::Scheduler& scheduler, tk::Dialogs& dialogs, tk::Screen& screen, AppOptions options)
    : scheduler_(scheduler),
      dialogs_(dialogs),
      screen_(screen),
      options_(std::move(options)),
      form2_("Form2", "VELNOR", 225, 164, &scheduler),
      form3_("Form3", "VELNOR Switch", 232, 173, &scheduler) {
  declareForm2();
  declareForm3();
  form2_.show();
}

App::~App() {
  if (main_ && onMainWindowDestroying) onMainWindowDestroying(*main_);
  main_.reset();
}

void App::declareForm2() {
  auto& g = form2_.add<tk::GroupBox>("ggggg");
  comPort_ = &g.add<tk::RadioGroup>("Com_Port", "Com Port", std::vector<std::string>{"Com1", "Com2", "Com3", "Com4"}, 1, 0);
  comPort_->onClick = [this] { showPortDevice(); };
  portDevice_ = &g.add<tk::Label>("PortDevice");
  auto& go = g.add<tk::Button>("Com_Port_Go", "GO");
  go.onClick = [this] { Com_Port_GoClick(); };
  for (const char* n : {"Com1_OPEN", "Com2_OPEN", "Com3_OPEN", "Com4_OPEN"}) form2_.add<tk::CheckBox>(n, n).hide();
  showPortDevice();
}

void App::showPortDevice() {
  int n = comPort_->itemIndex() + 1;
  std::string dev = options_.describePort ? options_.describePort(n) : std::string();
  portDevice_->setCaption(dev.empty() ? std::string() : "Com" + std::to_string(n) + " = " + dev);
}

void App::declareForm3() {
  auto& g = form3_.add<tk::GroupBox>("push_sw", "Push SW");
  struct Key {
    const char* name;
    const char* caption;
    uint8_t code;
  };
  static const Key keys[] = {{"push_pre", "Pre", 0x00}, {"push_enter", "Enter", 0x01}, {"push_down", "Down", 0x02}, {"push_up", "Up", 0x03}};
  for (const Key& k : keys) {
    auto& b = g.add<tk::Button>(k.name, k.caption);
    b.layout.newRow = k.code == 0x00 || k.code == 0x02;
    uint8_t code = k.code;
    // The keys act on the current main window; the panel is only reachable once it exists.
    b.onClick = [this, code] {
      if (main_) main_->SW_Push(code);
    };
  }
}

void App::Com_Port_GoClick() {
  // One main window per port: a second "GO" brings the open one to the front.
  if (main_ && main_->form.shown()) {
    main_->form.raise();
    return;
  }
  if (main_) {
    if (onMainWindowDestroying) onMainWindowDestroying(*main_);
    main_.reset();
  }
  port_.reset();
  int index = comPort_->itemIndex() < 0 ? 0 : comPort_->itemIndex();
  port_ = options_.openPort(index + 1);
  main_ = std::make_unique<MainWindow>(scheduler_, dialogs_, screen_, *port_, options_.level);
  main_->onShowSwitchPanel = [this] { form3_.show(); };
  main_->FormCreate(index);
  if (onMainWindowCreated) onMainWindowCreated(*main_);
  main_->form.show();
}

}  // namespace velnor
