#include "results/PlayAllRun.h"

#include "app/Games.h"
#include "app/SaveData.h"
#include "toolkit/UtilitiesFunc.h"

std::string UtilitiesFunc::getPlayAllOrder()
{
    std::string left = "12345";
    std::string order;
    while (!left.empty()) {
        const int r = iRandom(0, static_cast<int>(left.size()) - 1);
        order += left[static_cast<size_t>(r)];
        left.erase(static_cast<size_t>(r), 1);
    }
    return order;
}

namespace PlayAllRun {

void start(Navigation::Transition how)
{
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, 1);
    const std::string order = UtilitiesFunc::getPlayAllOrder();
    SaveData::saveString(UDKEY_PLAYALL_ORDER, order);
    Navigation::startGame(gameIdFromDigit(order[0]), how);
}

} // namespace PlayAllRun
