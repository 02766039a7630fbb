// Controls on the pages that hold a person's input or the tool's own choice, never a setting
// read from the camera: they are never drawn as unread.
#pragma once

namespace tk {
class Form;
}

namespace velnor {

void markToolInputs(tk::Form& form);

}  // namespace velnor
