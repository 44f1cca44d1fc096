#pragma once
// What a command asks of the loop that ran it: nothing, the list or the whole screen drawn anew,
// the pull-down closed, the program ended. Commands return it; only the loops act on it.
namespace tvx {

enum class Reaction : unsigned {
    Stay = 0,
    RedrawList = 1u << 0,    // the table's notes or order changed: draw the list again
    RedrawScreen = 1u << 1,  // the colours or the whole screen changed: draw everything again
    ClosePulldown = 1u << 2, // the pull-down that ran the command closes
    Quit = 1u << 3,          // the program ends
};

constexpr Reaction operator|(Reaction a, Reaction b) {
    return static_cast<Reaction>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr Reaction &operator|=(Reaction &a, Reaction b) {
    return a = a | b;
}
// Whether the reaction asks for `part`.
constexpr bool asks(Reaction reaction, Reaction part) {
    return (static_cast<unsigned>(reaction) & static_cast<unsigned>(part)) != 0;
}

} // namespace tvx
