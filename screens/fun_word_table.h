/*
 * A constant array pairing words with replies; a topic equal to a word byte for byte, case
 * included, gets the reply as one line ahead of the closing screen.
 */
#ifndef QHINT_SCREENS_FUN_WORD_TABLE_H_
#define QHINT_SCREENS_FUN_WORD_TABLE_H_

#include <string_view>

// The hidden words and their one-line replies. Nothing the program shows
// lists them.
struct FunWord {
  std::string_view word;
  std::string_view reply;
};

// Keep each word single: the run fuzzer wants the first line to equal the reply of every matching
// row.
inline constexpr FunWord FunWordTable[] = {
    {"fuck", "HA! You Would like that, wouldnt you?"},
    {"bedtime", "I can tell you one thing for sure, its far past yours!"},
    {"dick", "Wow, what an imagination!"},
    {"quandrel", "qUaNdReL I$ tHe nR. oNe!!"},
    {"pussy", "Is that ALL you think about??"},
    {"yorp", "Im here, creeping around in your memory"},
    {"ulbo", "FUCK YOU!!!!!"},
    {"whale", "KILL THE WHALES!!!!"},
    {"amiga", "Ha! its a nintendo with a keyboard!"},
    {"windows", "I realy hope you dont use that S_H_I_T!!"},
    {"norway", "THE BEST COUNTRY EXISTING!"},
    {"fick", "HA!!! You cant even spell FUCK right!"},
};

#endif  // QHINT_SCREENS_FUN_WORD_TABLE_H_
