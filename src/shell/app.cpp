/*
 * Builds the port chooser and the push-switch panel, and creates the main window when "GO" is
 * pressed. The chooser's device line and the message under the address field are redrawn by
 * showPortDevice on every radio click or keystroke, and fieldAddress both trims and checks the
 * typed address. Com_Port_GoClick first tears down any earlier main window, telling the view
 * before it goes. It then opens ComN or the address, builds the window with its profile menu and
 * remembered-line hooks, and finally calls FormCreate, onMainWindowCreated and show, in that
 * order.
 */
#include "shell/app.h"

#include <algorithm>

#include "link/net_address.h"
#include "profiles/profile_command.h"
#include "profiles/profile_menu.h"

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
  // The view is told before the window goes. profileMenu_ is reset before main_ because it was
  // built on that window.
  if (main_ && onMainWindowDestroying) onMainWindowDestroying(*main_);
  profileMenu_.reset();
  main_.reset();
}

void App::declareForm2() {
  auto& g = form2_.add<tk::GroupBox>("ggggg");
  comPort_ = &g.add<tk::RadioGroup>("Com_Port", "Com Port", std::vector<std::string>{"Com1", "Com2", "Com3", "Com4"}, 1, 0);
  comPort_->onClick = [this] { showPortDevice(); };
  // Beside Com1..Com4: a camera behind a serial device server, by address.
  auto& net = g.add<tk::GroupBox>("NetGroup", "Network (rfc2217://HOST:PORT or tcp://HOST:PORT)");
  netAddress_ = &net.add<tk::Edit>("NetAddress");
  netAddress_->onChange = [this] { showPortDevice(); };
  netRecent_ = &net.add<tk::ComboBox>("NetRecent", options_.recentAddresses);
  netRecent_->layout.newRow = false;
  netRecent_->onChange = [this] {
    int i = netRecent_->itemIndex();
    // The index is checked against the list, so a combo box with nothing chosen (-1) leaves the
    // field alone.
    if (i >= 0 && static_cast<size_t>(i) < netRecent_->items().size()) netAddress_->setText(netRecent_->items()[i]);
  };
  netMessage_ = &net.add<tk::Label>("NetMessage");
  portDevice_ = &g.add<tk::Label>("PortDevice");
  auto& go = g.add<tk::Button>("Com_Port_Go", "GO");
  go.onClick = [this] { Com_Port_GoClick(); };
  // Enter in the address field presses "GO", as in a dialog whose default button it is.
  netAddress_->onEnter = [&go] { go.userClick(); };
  for (const char* n : {"Com1_OPEN", "Com2_OPEN", "Com3_OPEN", "Com4_OPEN"}) form2_.add<tk::CheckBox>(n, n).hide();
  showPortDevice();
}

bool App::fieldAddress(std::string& address) {
  std::string text = netAddress_->text();
  auto first = text.find_first_not_of(" \t");
  auto last = text.find_last_not_of(" \t");
  address = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  // A blank field counts as valid and clears the message, so "GO" then opens the chosen ComN.
  if (address.empty()) {
    netMessage_->setCaption("");
    return true;
  }
  auto parsed = parseNetAddress(address);
  netMessage_->setCaption(parsed.address ? std::string() : parsed.error);
  return parsed.address.has_value();
}

void App::showPortDevice() {
  int n = comPort_->itemIndex() + 1;
  std::string address;
  bool valid = fieldAddress(address);
  // A typed valid address is shown as ComN's device. When the field is blank or invalid,
  // describePort's name for ComN is shown instead.
  std::string dev = valid && !address.empty()  ? address
                    : options_.describePort ? options_.describePort(n)
                                            : std::string();
  portDevice_->setCaption(dev.empty() ? std::string() : "Com" + std::to_string(n) + " = " + dev);
}

void App::rememberAddress(const std::string& address) {
  constexpr size_t kKept = 8;
  std::vector<std::string> recent = netRecent_->items();
  // An address already in the list moves to the top without growing it. A new one pushes the
  // oldest of eight out.
  recent.erase(std::remove(recent.begin(), recent.end(), address), recent.end());
  recent.insert(recent.begin(), address);
  if (recent.size() > kKept) recent.resize(kKept);
  netRecent_->setItems(recent);
  netRecent_->setItemIndex(0);
  if (options_.saveRecentAddresses) options_.saveRecentAddresses(recent);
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
    // Pre and Down each start a row, so the keys sit in two rows: Pre and Enter, then Down and Up.
    b.layout.newRow = k.code == 0x00 || k.code == 0x02;
    uint8_t code = k.code;
    // The keys act on the current main window; the panel is only reachable once it exists.
    b.onClick = [this, code] {
      if (main_) main_->SW_Push(code);
    };
  }
}

void App::wireRememberedLines(MainWindow& mw) {
  mw.RememberCameras->setChecked(options_.rememberLines);
  mw.RememberCameras->onClick = [this, &mw] {
    options_.rememberLines = mw.RememberCameras->checked();
    if (options_.saveRememberLines) options_.saveRememberLines(options_.rememberLines);
  };
  if (!options_.recallLine) return;
  // port_ must already be open here, because it is dereferenced. The hooks key each remembered
  // line by that port's device name.
  SerialPort& port = *port_;
  mw.connection->recallLine = [this, &mw, &port]() -> std::optional<RememberedLine> {
    // With the menu item unchecked, recall gives nothing and start-up searches for the line.
    if (!mw.RememberCameras->checked()) return std::nullopt;
    return options_.recallLine(port.deviceName());
  };
  mw.connection->rememberLine = [this, &mw, &port](const RememberedLine& line) {
    if (mw.RememberCameras->checked() && options_.rememberLine) options_.rememberLine(port.deviceName(), line);
  };
}

void App::Com_Port_GoClick() {
  // One main window per port: a second "GO" brings the open one to the front.
  if (main_ && main_->form.shown()) {
    main_->form.raise();
    return;
  }
  // A profile still reading the pages of a main window closed meanwhile keeps it until done.
  if (profileMenu_ && profileMenu_->running()) return;
  // A malformed address is refused here, before anything connects; the reason stays under the
  // field.
  std::string address;
  if (!fieldAddress(address)) return;
  if (!address.empty() && !options_.openAddress) {
    netMessage_->setCaption("network addresses cannot be opened here");
    return;
  }
  // The old window goes before the port it uses: the view's hook first, then the profile menu, the
  // window, and only then port_.
  if (main_) {
    if (onMainWindowDestroying) onMainWindowDestroying(*main_);
    profileMenu_.reset();
    main_.reset();
  }
  port_.reset();
  // With no radio item chosen (-1), Com1 is opened.
  int index = comPort_->itemIndex() < 0 ? 0 : comPort_->itemIndex();
  if (address.empty()) {
    port_ = options_.openPort(index + 1);
  } else {
    port_ = options_.openAddress(address);
    rememberAddress(address);
  }
  // openPort and openAddress must return a port, since *port_ is used without a check.
  main_ = std::make_unique<MainWindow>(scheduler_, dialogs_, screen_, *port_, options_.level);
  main_->onShowSwitchPanel = [this] { form3_.show(); };
  if (options_.pump) {
    profileMenu_ = std::make_unique<profiles::ProfileMenu>(*main_, dialogs_, *options_.pump, options_.toolVersion);
    main_->onProfile = [this](int op) { profileMenu_->run(static_cast<profiles::ProfileOp>(op)); };
    main_->profileRuns = [this] { return profileMenu_ && profileMenu_->running(); };
  }
  wireRememberedLines(*main_);
  // FormCreate gets the zero-based port index only after every hook is set. The view then builds
  // its widgets before show makes the window visible.
  main_->FormCreate(index);
  if (onMainWindowCreated) onMainWindowCreated(*main_);
  main_->form.show();
}

}  // namespace velnor
