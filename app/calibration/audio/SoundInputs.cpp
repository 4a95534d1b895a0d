/*
 * Builds the list of ALSA capture inputs by walking the sound cards, and picks the interface's
 * card out of such a list by name and maker. The default input goes in first with card index -1,
 * which the walk never produces and by which the search skips it. A card that cannot be opened or
 * queried adds nothing and does not stop the walk.
 */
#include "SoundInputs.h"

#include <alsa/asoundlib.h>

#include <cstdio>
#include <cstring>

namespace {

bool BeginsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so no length check is needed.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

void AddCardInputs(int card, std::vector<SoundInput>& inputs)
{
    char ctlName[32];
    std::snprintf(ctlName, sizeof ctlName, "hw:%d", card);
    snd_ctl_t* ctl = nullptr;
    if (snd_ctl_open(&ctl, ctlName, 0) < 0)
        return;
    snd_ctl_card_info_t* cardInfo = nullptr;
    snd_pcm_info_t* pcmInfo = nullptr;
    if (snd_ctl_card_info_malloc(&cardInfo) == 0 && snd_pcm_info_malloc(&pcmInfo) == 0 &&
        snd_ctl_card_info(ctl, cardInfo) == 0) {
        const std::string id = snd_ctl_card_info_get_id(cardInfo);
        const std::string name = snd_ctl_card_info_get_name(cardInfo);
        const std::string maker = snd_ctl_card_info_get_longname(cardInfo);
        int device = -1;
        // Starting from -1, ALSA steps to the first device and sets -1 again after the last, which
        // ends the loop.
        while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
            snd_pcm_info_set_device(pcmInfo, static_cast<unsigned>(device));
            snd_pcm_info_set_subdevice(pcmInfo, 0);
            snd_pcm_info_set_stream(pcmInfo, SND_PCM_STREAM_CAPTURE);
            if (snd_ctl_pcm_info(ctl, pcmInfo) < 0)
                continue; // no capture on this device
            SoundInput input;
            // The name carries the card's id, not its index: id CODEC and device 0 give
            // plughw:CARD=CODEC,DEV=0. plughw also lets ALSA convert formats and rates.
            input.pcmName = "plughw:CARD=" + id + ",DEV=" + std::to_string(device);
            input.name = name;
            input.maker = maker;
            input.deviceName = snd_pcm_info_get_name(pcmInfo);
            input.card = card;
            input.device = device;
            inputs.push_back(std::move(input));
        }
    }
    snd_pcm_info_free(pcmInfo);
    snd_ctl_card_info_free(cardInfo);
    snd_ctl_close(ctl);
}

} // namespace

std::vector<SoundInput> ListSoundInputs()
{
    std::vector<SoundInput> inputs;
    SoundInput byDefault;
    byDefault.pcmName = kDefaultSoundInput;
    byDefault.name = kDefaultSoundInput;
    byDefault.deviceName = kDefaultSoundInput;
    inputs.push_back(byDefault);
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0)
        AddCardInputs(card, inputs);
    return inputs;
}

bool IsInterfaceSoundCard(const std::string& name, const std::string& maker)
{
    return BeginsWith(name, kInterfaceCardName) && BeginsWith(maker, kInterfaceCardMaker);
}

// The result points into the caller's vector and holds only while that vector is neither changed
// nor destroyed.
const SoundInput* FindInterfaceSoundInput(const std::vector<SoundInput>& inputs)
{
    for (const SoundInput& input : inputs) {
        if (input.card >= 0 && IsInterfaceSoundCard(input.name, input.maker))
            return &input;
    }
    return nullptr;
}
