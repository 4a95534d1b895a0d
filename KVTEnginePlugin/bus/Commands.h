// Command builders: one function per bus command. Each writes destination, command identifier and
// data into TRANSMIT_BUFFER, sets Byte_Count and returns Send_To_Slaves() (a KvtSendResult).
// Builders never wait: a caller that wants the answer calls Wait_Answer next and reads the answer
// flags and RECEIVE_BUFFER itself.
//
// Prefixed commands (CID_TTL_FOLLOWS at byte 1, the real identifier at byte 2) are answered more
// slowly; Wait_Answer waits longer for them. A builder whose data would not fit one frame
// (more than KVT_MAX_FRAME_DATA bytes after the identifier) sends nothing and returns
// KVT_SEND_REFUSED; so does one handed a null pointer for its data.
#pragma once

#include "CQuEStr.h"
#include "Frames.h"

#include <cstddef>
#include <cstdint>

// Engine flags set by the broadcast builders: the loudspeakers are in standby (no level is sent
// then), and the state of the high-pass / low-pass bypass switches (0 after Send_All_Bypass_On,
// 1 after Send_All_Bypass_Off).
extern bool Standby;
extern bool Bypass;

// The test-signal frequency word for f Hz (24 bits): f x 8388608 x 2pi / 192000 formed in single
// precision and rounded; 6588398 for anything above 24 kHz.
uint32_t KvtTestSignalFrequencyWord(uint32_t hz);

int Send_Race();
int Send_Set_RID(uint8_t d, uint32_t uid, uint8_t rid);
int Send_Soft_Reset(uint8_t d);
// p[0] signal type; n >= 2: p[1] input set, p[2] p[3] channel mask; n >= 5: p[4..6] level;
// n >= 8: p[7..9] the frequency in Hz (sent as its frequency word). p holds 1, 4, 7 or 10 bytes accordingly.
int Send_Test_Signals(uint8_t d, uint8_t n, const uint8_t* p);
int Send_Write_Flash(uint8_t d, uint8_t a, uint8_t b, uint8_t c, const uint8_t* data, size_t len);
int Send_Read_Flash(uint8_t d, uint8_t a, uint8_t b, uint8_t c, uint8_t e);
int Send_Poll(uint8_t d);
int Send_Volume_A(uint8_t d, uint8_t a, uint8_t b);
int Send_Volume_B(uint8_t d, uint8_t a, uint8_t b);
int Send_Standby(uint8_t d, uint8_t v);
int Send_Set_Input(uint8_t d, uint8_t signal, uint8_t dual, uint8_t input, uint8_t channels);
int Send_Set_Emphasis(uint8_t d, uint8_t a, uint8_t b);
int Send_SPL_Query(uint8_t d);
// t: parameter type in the low four bits, READ_COEFF (bit 7) for a read; p: the selector, then
// for a write 3, 9, 12 or 18 value bytes by the type (types 1-3 and 8: 3; 4: 9; 5 and 6: 12; 7: 18).
int Send_DSP_Coefficients(uint8_t d, uint8_t t, const uint8_t* p);
int Send_Set_LFE(uint8_t d, uint8_t a, uint8_t b, uint8_t c, uint8_t e);
int Send_LFE_Query(uint8_t d);
int Send_Upgrade_Two_Ways(uint8_t d, uint8_t v);
int Send_Volume_ANAL(uint8_t d, uint8_t a, uint8_t b);
int Send_Set_Daisy_Chain(uint8_t d, uint8_t v);
int Send_Set_Net_Settings(uint8_t d, uint8_t m); // prefixed for SAVE_SETTINGS and RECALL_SETTINGS
int Send_Bass_Management(uint8_t d, const uint8_t* p); // p[0] p[1] p[2]
// A read (m other than WRITE_BAR_CODE) sends [d][CID_BAR_CODE][m]; a write is prefixed and
// carries m, the text and a terminating zero.
int Send_Bar_Code(uint8_t d, uint8_t m, CStr text);
int Send_Boot(uint8_t d);
int Send_Volume_MAIN(uint8_t d, uint8_t a, uint8_t b);
int Send_Peek(uint8_t d, uint8_t addr);
int Send_Poke(uint8_t d, uint8_t addr, uint8_t v);
int Send_Volume_FRACTION(uint8_t d, const uint8_t* p); // p: a four-byte big-endian word; its low 24 bits go out
int Send_Hardware_Query(uint8_t d);
int Send_Software_Query(uint8_t d);
int Send_Start_Volume(uint8_t d, uint8_t a, uint8_t b, uint8_t c, uint8_t e);
int Send_Stay_Online(uint8_t d);
int Send_DA_Query(uint8_t d);
int Send_Input_Query(uint8_t d, uint8_t v);
int Send_Digital_Audio_Query(uint8_t d, uint8_t v);
int Send_Switch_HP(uint8_t d, uint8_t v);
int Send_Switch_LP(uint8_t d, uint8_t v);
int Send_Bypass_Query(uint8_t d);
int Send_Group(uint8_t d, uint8_t code);
int Send_UID_Query(uint8_t d);
int Send_Set_Bypass(uint8_t d, uint8_t v);
int Send_Erase_Flash(uint8_t d, uint8_t a, uint8_t b, uint8_t c);
int Send_Load_DSP_Code(uint8_t d, uint8_t v);
int Send_Upgrade_Software(uint8_t d);

// Commands to the USB interface.
int Send_Set_Timing(uint8_t x, uint8_t a, uint8_t b, uint8_t c, uint8_t e); // x is not used
int Send_Set_Timing(uint8_t a, uint8_t b, uint8_t c, uint8_t e);
int Send_Timing_Query(uint8_t x); // x is not used
int Send_Timing_Query();
int Send_Buffer_Query(uint8_t x); // x is not used
int Send_Buffer_Query_Interface();
int Send_Poll_Interface();
int Send_Boot_Interface();
int Send_Hardware_Query_Interface();
int Send_Software_Query_Interface();
int Send_Peek_Interface(uint8_t addr);
int Send_Poke_Interface(uint8_t addr, uint8_t v);

// Broadcasts.
int Send_All_Standby_Off(); // Standby = false
int Send_All_Standby_On(); // Standby = true
int Send_All_Bypass_On(); // two frames: CID_SWITCH_HP 0, CID_SWITCH_LP 0; Bypass = false
int Send_All_Bypass_Off(); // two frames: CID_SWITCH_HP 1, CID_SWITCH_LP 1; Bypass = true
int Send_All_Group_Off();
int Send_All_Group_On();

// Group indications.
int Send_Group_Attention(uint8_t d);
int Send_Group_Added(uint8_t d);
int Send_Group_Rejected(uint8_t d);
int Send_Group_Off(uint8_t d);
int Send_Group_On(uint8_t d);

int Send_Distributed_Bass_Management_Off(uint8_t d);
