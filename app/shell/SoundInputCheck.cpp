#include "SoundInputCheck.h"

#include "SoundInputs.h"

#include <alsa/asoundlib.h>

bool KvtSoundInputPresent()
{
    // The list holds "default" first, whether or not it opens; any further entry is a card's
    // capture device.
    if (ListSoundInputs().size() > 1)
        return true;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, kDefaultSoundInput, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_close(pcm);
    return true;
}
