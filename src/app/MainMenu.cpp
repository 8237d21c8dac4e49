/*
 * Leaves all set-up to the shared Screen base and returns its result.
 */
#include "app/MainMenu.h"

bool MainMenu::init()
{
    return Screen::init();
}
