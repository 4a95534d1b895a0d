// The sound inputs the calibration can record from: ALSA's capture devices.
#pragma once

#include <string>
#include <vector>

struct SoundInput {
    std::string pcmName; // the ALSA name to open ("default", "plughw:CARD=CODEC,DEV=0", ...)
    std::string name; // the card's name ("USB Audio CODEC"), or pcmName for "default"
    std::string maker; // the card's long name, which begins with its maker
    std::string deviceName; // the capture device's own name
    int card = -1; // ALSA card index, -1 for "default"
    int device = -1; // PCM device index on the card
};

// ALSA's PCM name of the system's default input.
inline constexpr const char* kDefaultSoundInput = "default";
// The interface's own sound card: a card whose name begins with kInterfaceCardName and whose
// maker begins with kInterfaceCardMaker.
inline constexpr const char* kInterfaceCardName = "USB Audio CODEC";
inline constexpr const char* kInterfaceCardMaker = "Burr-Brown from TI";

// The default input first, then every capture device of every card, in card and device order.
std::vector<SoundInput> ListSoundInputs();

bool IsInterfaceSoundCard(const std::string& name, const std::string& maker);
// The first input of the list that is on the interface's sound card, or nullptr.
const SoundInput* FindInterfaceSoundInput(const std::vector<SoundInput>& inputs);
