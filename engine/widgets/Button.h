// A touch button that shows a picture: the normal one, the pressed one while the finger is on it,
// the disabled one when it is switched off (a missing picture falls back to the normal one). Its
// content box is the normal picture's size and is what touches hit. It reports the phases of a
// touch it claims: began, moved, ended (let go on the button) or cancelled (let go elsewhere, or
// taken by a scroll view that starts dragging).
#pragma once

#include "engine/Sprite.h"
#include "engine/TouchWidget.h"

#include <string>

namespace engine {

class Button : public TouchWidget {
public:
    // Picture files through the texture cache; "" for none. Null when the normal one cannot load.
    static Ptr<Button> create(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "");
    // A button of a given size showing nothing of its own (its children draw it).
    static Ptr<Button> createBlank(Size size);
    bool initFiles(const std::string& normal, const std::string& pressed, const std::string& disabled);

    void setEnabled(bool enabled) override;
    // The sprite shown now (null for a button without pictures).
    Sprite* shownSprite() const;

protected:
    void onHeldChanged() override { showState(); }

private:
    void showState();
    Ptr<Sprite> addPicture(const std::string& file);

    Ptr<Sprite> mNormal;
    Ptr<Sprite> mPressed;
    Ptr<Sprite> mDisabled;
};

} // namespace engine
