#include "qt/qt_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "toolkit/language.h"

namespace velnor::qt {
namespace {

struct ButtonRow {
  tk::Buttons buttons;
  QMessageBox::StandardButtons qt;
  QMessageBox::StandardButton defaultButton;
};

const ButtonRow kButtons[] = {
    {tk::Buttons::Ok, QMessageBox::Ok, QMessageBox::Ok},
    {tk::Buttons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes},
    {tk::Buttons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok},
    {tk::Buttons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes},
    {tk::Buttons::AbortRetryIgnore, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort},
};

QMessageBox::Icon qtIcon(tk::Icon icon) {
  switch (icon) {
    case tk::Icon::Information: return QMessageBox::Information;
    case tk::Icon::Warning: return QMessageBox::Warning;
    case tk::Icon::Error: return QMessageBox::Critical;
    case tk::Icon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

tk::Answer answerOf(int button, tk::Buttons buttons) {
  switch (button) {
    case QMessageBox::Ok: return tk::Answer::Ok;
    case QMessageBox::Yes: return tk::Answer::Yes;
    case QMessageBox::No: return tk::Answer::No;
    case QMessageBox::Cancel: return tk::Answer::Cancel;
    case QMessageBox::Abort: return tk::Answer::Abort;
    case QMessageBox::Retry: return tk::Answer::Retry;
    case QMessageBox::Ignore: return tk::Answer::Ignore;
  }
  // Closed with Escape or the title bar: the box's way out.
  if (buttons == tk::Buttons::Ok) return tk::Answer::Ok;
  if (buttons == tk::Buttons::AbortRetryIgnore) return tk::Answer::Abort;
  return buttons == tk::Buttons::YesNo ? tk::Answer::No : tk::Answer::Cancel;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// "Text (*.txt)" gives "txt"; a filter of several patterns or of every file gives nothing.
QString filterExtension(const QString& nameFilter) {
  const qsizetype open = nameFilter.lastIndexOf('(');
  const qsizetype close = nameFilter.lastIndexOf(')');
  if (open < 0 || close < open) return {};
  const QString patterns = nameFilter.mid(open + 1, close - open - 1).trimmed();
  if (patterns.contains(' ') || !patterns.startsWith(QStringLiteral("*."))) return {};
  const QString ext = patterns.mid(2);
  if (ext.isEmpty() || ext.contains('*') || ext.contains('?') || ext.contains('[')) return {};
  return ext;
}

}  // namespace

QString qtNameFilter(const std::string& filter) {
  QStringList parts = q(filter).split('|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      // "*.*" means every file; on Linux many files have no dot.
      patterns << (p.trimmed() == "*.*" ? QStringLiteral("*") : p.trimmed());
    }
    // A description that already ends in its patterns ("Data (*.dat)") keeps them once.
    const QString shown = QStringLiteral("(%1)").arg(patterns.join(' '));
    if (description.endsWith(shown)) {
      out << description;
    } else {
      out << QStringLiteral("%1 %2").arg(description, shown);
    }
  }
  return out.join(QStringLiteral(";;"));
}

tk::Answer QtDialogs::message(const std::string& caption, const std::string& text, tk::Buttons buttons, tk::Icon icon,
                              const std::string& detail) {
  const ButtonRow* row = &kButtons[0];
  for (const ButtonRow& r : kButtons) {
    if (r.buttons == buttons) row = &r;
  }
  QMessageBox box(qtIcon(icon), q(caption), q(text), row->qt, QApplication::activeWindow());
  box.setDefaultButton(row->defaultButton);
  if (!detail.empty()) box.setInformativeText(q(detail));
  return answerOf(box.exec(), buttons);
}

std::optional<std::string> QtDialogs::runFileDialog(const tk::FileDialogSpec& spec, bool save) {
  QFileDialog dialog(QApplication::activeWindow(), q(spec.title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // No filter: every file is listed.
  if (!spec.filter.empty()) dialog.setNameFilters(qtNameFilter(tk::translated(spec.filter.c_str())).split(QStringLiteral(";;")));
  // The tool asks about replacing a file itself, after the dialog.
  if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Every dialog opens in the folder the last one was left in (at first the home folder).
  if (lastFolder_.isEmpty()) lastFolder_ = QDir::homePath();
  dialog.setDirectory(lastFolder_);
  if (save && !spec.suggestedName.empty()) dialog.selectFile(q(spec.suggestedName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  QString chosen = dialog.selectedFiles().first();
  // Only a save under a one-extension filter adds the extension, and only to a bare name: the
  // open dialog and "every file" take the name as typed, so a file saved without one opens again.
  if (save && QFileInfo(chosen).suffix().isEmpty()) {
    const QString ext = filterExtension(dialog.selectedNameFilter());
    if (!ext.isEmpty()) chosen += '.' + ext;
  }
  lastFolder_ = QFileInfo(chosen).absolutePath();
  return chosen.toStdString();
}

bool QtDialogs::showList(const std::string& caption, const std::string& header, const std::vector<std::string>& rows) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(q(caption));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(q(header), &dialog);
  label->setObjectName(QStringLiteral("header"));
  label->setWordWrap(true);
  layout->addWidget(label);
  // Rows are columns of fixed width: a fixed-pitch font keeps them aligned.
  auto* list = new QPlainTextEdit(&dialog);
  list->setObjectName(QStringLiteral("rows"));
  list->setReadOnly(true);
  list->setLineWrapMode(QPlainTextEdit::NoWrap);
  list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QStringList lines;
  for (const std::string& r : rows) lines << q(r);
  list->setPlainText(lines.join('\n'));
  list->setMinimumWidth(420);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* save = buttons->addButton(QStringLiteral("Save..."), QDialogButtonBox::AcceptRole);
  save->setObjectName(QStringLiteral("save"));
  buttons->addButton(QDialogButtonBox::Close);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  return dialog.exec() == QDialog::Accepted;
}

std::optional<std::string> QtDialogs::openFile(const tk::FileDialogSpec& spec) { return runFileDialog(spec, false); }
std::optional<std::string> QtDialogs::saveFile(const tk::FileDialogSpec& spec) { return runFileDialog(spec, true); }

}  // namespace velnor::qt
