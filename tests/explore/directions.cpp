#include "tests/explore/directions.h"

namespace explore {

// Slot 0 is at twelve o'clock, slot 3 at three; screen y grows downwards.
const char* const AheadOf[12][DirectionCount] = {
    //  up           right          down           left
    {"", "12345", "1b2a3695748", "ba987"},           // slot 0
    {"0", "234", "23456a789", "0ba9876"},            // slot 1
    {"10b", "3", "3456789", "10ba95876"},            // slot 2
    {"210ba", "", "45678", "24150698a7b"},           // slot 3
    {"3210ba9", "3", "567", "567891ab0"},            // slot 4
    {"432108ba9", "432", "6", "6789ab0"},            // slot 5
    {"57480391b2a", "54321", "", "789ab"},           // slot 6
    {"89ab04123", "6543210", "6", "89a"},            // slot 7
    {"9ab0123", "76543b210", "765", "9"},            // slot 8
    {"ab012", "8a7b0362415", "87654", ""},           // slot 9
    {"b01", "b01237456", "9876543", "9"},            // slot 10
    {"0", "0123456", "a98762543", "a98"},            // slot 11
};

}  // namespace explore
