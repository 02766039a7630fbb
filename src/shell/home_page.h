// The home page "EASY": the camera title (20 characters the camera shows on screen, read and
// written one character per command of class 0x80, with its position and display switch), and
// the page's reply handler Trans_end_Cid, which runs the long read chain that fills every
// control on the page and answers the writes made from it. The other settings on the page
// belong to their topic modules; the chain calls their reads and decoders by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace tk {
class Button;
class Edit;
class RadioGroup;
}  // namespace tk

namespace velnor {

// The camera's character codes for the title. Every character value 0..255 has one code; the
// ones the camera cannot show are sent as the blank's code.
namespace title_code {
inline constexpr uint16_t kBlank = 0x00FD;
uint16_t codeOf(uint8_t ch);
// Whether the camera can show the character (the blank included).
bool hasCode(uint8_t ch);
// The title the camera holds after the text was written: each character as its code reads
// back, blanks for the ones it cannot show and after the end of the text, length characters.
std::string held(const std::string& text, size_t length);
// The character of a code read back; a code that belongs to no character reads as a blank.
char charOf(uint16_t code);
}  // namespace title_code

class HomePage : public Module {
 public:
  explicit HomePage(ModuleContext& ctx);

  static constexpr int kTitleLength = 20;

  // Commands.
  void CidRead(int index);   // 0x80 0x00, C2 = title position -> CharSet
  void CidOtherRead();       // 0x80 0x01 -> CidOtherSet
  void CidWrite(int index);  // 0x80 0x80, C2 = position, C3:C4 = code of that character
  void SetTitleClick();
  void TitleDispClick();
  void TitlePosClick();

  // Decoders of the reply in the transfer buffer.
  void CharSet();
  void CidOtherSet();

  // The page's reply handler: the read chain and the replies to the page's writes.
  void Trans_end_Cid();

  tk::Edit* CName;
  tk::Button* SetTitle;
  tk::RadioGroup *TitlePos, *TitleDisp;

 private:
  // The rows, built at the first reply, when every topic module is installed.
  const std::vector<ReplyRow>& rows();
  std::vector<ReplyRow> chainRows();
  std::vector<ReplyRow> writeReplyRows();

  Link& link_;
  Session& session_;
  Connection& connection_;
  Modules& modules_;
  std::vector<ReplyRow> rows_;
  // The characters read so far, by position; copied into CName at position 20.
  std::string titleBuffer_;
  // The text being written, taken when position 1 goes out.
  std::string titleWritten_;
};

}  // namespace velnor
