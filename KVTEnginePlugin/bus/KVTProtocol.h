/* The loudspeaker bus protocol: addresses, status bytes, markers, command identifiers and the
 * one-byte data values of the commands, shared unchanged by the engine, the HID plug-in and the
 * test equipment (the simulated network). Plain C: every value is an enumerator of one enum, so it
 * is a constant expression in C and C++ alike and values of the header combine without warnings.
 *
 * Frame on the bus (n data bytes, before stuffing):
 *   [0] destination  [1] command identifier  [2 .. 1+n] data  [2+n] CRC high  [3+n] CRC low  [4+n] EOFR
 * Long-running commands carry CID_TTL_FOLLOWS at [1] and the real identifier at [2].
 * The CRC is CRC-16/GSM (polynomial 0x1021, initial value 0, not reflected, final XOR 0xFFFF) over
 * the unstuffed bytes from the destination to the last data byte, high byte first.
 * Stuffing: from offset 2 up to the end marker, EOFR and CONTROL are sent as CONTROL, byte ^ 0x20.
 *
 * HID output report of N bytes (N = the device's maximum output report size):
 *   full piece:  [0] KVT_PIECE_FULL  [1] N-2  [2 .. N-1] the next N-2 bytes of the stuffed frame
 *   last piece:  [0] KVT_PIECE_LAST + r  [1 .. r] the last r bytes (1 <= r <= N-2), zeros to N
 * HID input report: [0] number k of valid bytes, [1 .. k] answer bytes.
 */
#ifndef KVT_PROTOCOL_H
#define KVT_PROTOCOL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum KvtProtocol {
    /* ---- addresses ---- */
    MY_ADDR = 0x01, /* the computer side: destination of every answer, and the USB interface itself */
    PC_INTERF = 0x01, /* the USB interface as destination of the timing and buffer-size commands */
    /* node addresses (running IDs) are 2 .. 124: FIRST_NODE_RID .. LAST_NODE_RID of Records.h */
    MULTICAST_ADDR = 0xF0, /* the nodes that have no address yet */
    BROADC_ADDR = 0xFF, /* every node */

    /* ---- status bytes of an answer ---- */
    ACK = 0x09,
    NACK = 0x10,
    NOCANDO = 0x11,

    /* ---- markers ---- */
    EOFR = 0x7E, /* end of frame */
    CONTROL = 0x7D, /* escape byte of the stuffing */
    KVT_STUFF_XOR = 0x20, /* an escaped byte is sent XOR this */

    /* ---- command identifiers ---- */
    CID_RACE = 0xFE,
    CID_SET_RID = 0x02,
    CID_SOFT_RESET = 0x03,
    CID_STAY_ONLINE = 0x04,
    CID_TEST_SIGNALS = 0x05,
    CID_WRITE_FLASH = 0x06,
    CID_READ_FLASH = 0x07,
    CID_POLL = 0x08,
    CID_VOL_A = 0x0A,
    CID_VOL_B = 0x0B,
    CID_STANDBY = 0x0C,
    CID_SET_INPUT = 0x0D,
    CID_SET_EMPHASIS = 0x0E,
    CID_MINMAX_SPL = 0x0F,
    CID_DSP_COEFF = 0x10,
    CID_SET_LFE = 0x11,
    CID_LFE_QUERY = 0x12,
    CID_2WAY_UPGRADE = 0x13,
    CID_VOLUME_ANAL = 0x14,
    CID_TTL_FOLLOWS = 0x15, /* prefix of long-running commands */
    CID_SUB_DAISY_CHAIN = 0x16,
    CID_NET_SETTINGS = 0x17,
    CID_BASS_MANAGE = 0x18,
    CID_BAR_CODE = 0x19,
    CID_BOOT = 0x1A,
    CID_VOLUME_MAIN = 0x1B,
    CID_PEEK = 0x1C,
    CID_POKE = 0x1D,
    CID_VOLUME_FRACTION = 0x1F,
    CID_DSP_PEEK_POKE = 0x20,
    CID_HARDWARE_QUERY = 0x21,
    CID_SOFTWARE_QUERY = 0x22,
    CID_START_VOLUME = 0x23,
    CID_DA_TYPE_QUERY = 0x25,
    CID_INPUT_QUERY = 0x26,
    CID_DIG_AUD_QUERY = 0x27,
    CID_SWITCH_HP = 0x28,
    CID_SWITCH_LP = 0x29,
    CID_BYPASS_QUERY = 0x2A,
    CID_GROUP = 0x2B,
    CID_UID_QUERY = 0x2C,
    CID_SWITCH_BYPASS = 0x2D,
    /* 0x30 .. 0x32 mean one thing to the interface (destination 0x01) and another to a node */
    CID_SET_TIMING = 0x30, /* interface */
    CID_TIMING_QUERY = 0x31, /* interface */
    CID_BUFFER_SIZES = 0x32, /* interface */
    CID_ERASE_FLASH = 0x30, /* node, prefixed */
    CID_LOAD_DSP_CODE = 0x31, /* node, prefixed */
    CID_UPGRADE_SOFT = 0x32, /* node */
    CID_BASS_MANAGE_XO = 0x3B,
    CID_BASS_MANAGE_BYPASS = 0x3D,

    /* ---- one-byte data values ---- */
    OFF = 0,
    ANALOG = 0,
    DUAL_WIRE_OFF = 0,
    INPUT_ALL = 0,
    A_MUTED_B_MUTED = 0,
    WRITE_BAR_CODE = 0,
    ON = 1,
    DIGITAL = 1,
    DUAL_WIRE_ON = 1,
    INPUT_1 = 1,
    A_ON_B_MUTED = 1,
    READ_BAR_CODE = 1,
    DISTRIBUTED_BASS_MANAGEMENT_OFF = 1,
    INPUT_2 = 2,
    A_MUTED_B_ON = 2,
    SAVE_SETTINGS = 2,
    INPUT_3 = 3,
    A_ON_B_ON = 3,
    RECALL_SETTINGS = 3,
    INPUT_4 = 4,
    READ_COEFF = 0x80, /* flag of a CID_DSP_COEFF read */

    /* CID_GROUP codes */
    KVT_GROUP_ON = 0,
    KVT_GROUP_ALL_OFF = 1,
    KVT_GROUP_REJECTED = 3,
    KVT_GROUP_ADDED = 5,
    KVT_GROUP_ATTENTION = 12,
    KVT_GROUP_OFF = 21,

    /* CID_SWITCH_BYPASS data to the interface (MY_ADDR) */
    KVT_IF_ATTENUATION_ON = 17,
    KVT_IF_ATTENUATION_OFF = 16,
    KVT_IF_SOUNDCARD_ON = 33,
    KVT_IF_SOUNDCARD_OFF = 32,

    /* ---- frame sizes ---- */
    KVT_FRAME_BUFFER_SIZE = 256, /* transmit and receive buffers */
    KVT_FRAME_OVERHEAD = 5, /* destination, identifier, two CRC bytes, end marker */
    /* The most data bytes one frame takes: even if every data and CRC byte had to be escaped,
     * the stuffed frame (2 * n + 7 bytes) fits the transmit buffer and a one-byte count. */
    KVT_MAX_FRAME_DATA = 124,
    KVT_MAX_STUFFED_FRAME = 2 * KVT_MAX_FRAME_DATA + 7, /* 255 */
    /* The longest answer taken: its length must fit the one-byte count. */
    KVT_MAX_ANSWER = 255,
    /* A status answer is exactly this long: [MY_ADDR][status][identifier][node][CRC][CRC][EOFR]. */
    KVT_STATUS_ANSWER_SIZE = 7,

    /* ---- HID report pieces ---- */
    KVT_PIECE_FULL = 0x00, /* header byte of a full piece; its second byte is N-2 */
    KVT_PIECE_LAST = 0x80, /* header byte of the last piece is this plus r */

    /* ---- no-answer notice of the interface: 01 7E 53 97 7E ---- */
    KVT_NO_ANSWER_SIZE = 5,
    KVT_NO_ANSWER_CRC_HIGH = 0x53,
    KVT_NO_ANSWER_CRC_LOW = 0x97
};

/* CRC-16/GSM of len bytes (table of polynomial 0x1021; check value 0xCE3C over "123456789"). */
static inline uint16_t kvt_crc16_gsm(const uint8_t* data, size_t len)
{
    static const uint16_t table[256] = {
        0x0000, 0x1021, 0x2042, 0x3063, 0x4084, 0x50A5, 0x60C6, 0x70E7, 0x8108, 0x9129, 0xA14A, 0xB16B, 0xC18C, 0xD1AD,
        0xE1CE, 0xF1EF, 0x1231, 0x0210, 0x3273, 0x2252, 0x52B5, 0x4294, 0x72F7, 0x62D6, 0x9339, 0x8318, 0xB37B, 0xA35A,
        0xD3BD, 0xC39C, 0xF3FF, 0xE3DE, 0x2462, 0x3443, 0x0420, 0x1401, 0x64E6, 0x74C7, 0x44A4, 0x5485, 0xA56A, 0xB54B,
        0x8528, 0x9509, 0xE5EE, 0xF5CF, 0xC5AC, 0xD58D, 0x3653, 0x2672, 0x1611, 0x0630, 0x76D7, 0x66F6, 0x5695, 0x46B4,
        0xB75B, 0xA77A, 0x9719, 0x8738, 0xF7DF, 0xE7FE, 0xD79D, 0xC7BC, 0x48C4, 0x58E5, 0x6886, 0x78A7, 0x0840, 0x1861,
        0x2802, 0x3823, 0xC9CC, 0xD9ED, 0xE98E, 0xF9AF, 0x8948, 0x9969, 0xA90A, 0xB92B, 0x5AF5, 0x4AD4, 0x7AB7, 0x6A96,
        0x1A71, 0x0A50, 0x3A33, 0x2A12, 0xDBFD, 0xCBDC, 0xFBBF, 0xEB9E, 0x9B79, 0x8B58, 0xBB3B, 0xAB1A, 0x6CA6, 0x7C87,
        0x4CE4, 0x5CC5, 0x2C22, 0x3C03, 0x0C60, 0x1C41, 0xEDAE, 0xFD8F, 0xCDEC, 0xDDCD, 0xAD2A, 0xBD0B, 0x8D68, 0x9D49,
        0x7E97, 0x6EB6, 0x5ED5, 0x4EF4, 0x3E13, 0x2E32, 0x1E51, 0x0E70, 0xFF9F, 0xEFBE, 0xDFDD, 0xCFFC, 0xBF1B, 0xAF3A,
        0x9F59, 0x8F78, 0x9188, 0x81A9, 0xB1CA, 0xA1EB, 0xD10C, 0xC12D, 0xF14E, 0xE16F, 0x1080, 0x00A1, 0x30C2, 0x20E3,
        0x5004, 0x4025, 0x7046, 0x6067, 0x83B9, 0x9398, 0xA3FB, 0xB3DA, 0xC33D, 0xD31C, 0xE37F, 0xF35E, 0x02B1, 0x1290,
        0x22F3, 0x32D2, 0x4235, 0x5214, 0x6277, 0x7256, 0xB5EA, 0xA5CB, 0x95A8, 0x8589, 0xF56E, 0xE54F, 0xD52C, 0xC50D,
        0x34E2, 0x24C3, 0x14A0, 0x0481, 0x7466, 0x6447, 0x5424, 0x4405, 0xA7DB, 0xB7FA, 0x8799, 0x97B8, 0xE75F, 0xF77E,
        0xC71D, 0xD73C, 0x26D3, 0x36F2, 0x0691, 0x16B0, 0x6657, 0x7676, 0x4615, 0x5634, 0xD94C, 0xC96D, 0xF90E, 0xE92F,
        0x99C8, 0x89E9, 0xB98A, 0xA9AB, 0x5844, 0x4865, 0x7806, 0x6827, 0x18C0, 0x08E1, 0x3882, 0x28A3, 0xCB7D, 0xDB5C,
        0xEB3F, 0xFB1E, 0x8BF9, 0x9BD8, 0xABBB, 0xBB9A, 0x4A75, 0x5A54, 0x6A37, 0x7A16, 0x0AF1, 0x1AD0, 0x2AB3, 0x3A92,
        0xFD2E, 0xED0F, 0xDD6C, 0xCD4D, 0xBDAA, 0xAD8B, 0x9DE8, 0x8DC9, 0x7C26, 0x6C07, 0x5C64, 0x4C45, 0x3CA2, 0x2C83,
        0x1CE0, 0x0CC1, 0xEF1F, 0xFF3E, 0xCF5D, 0xDF7C, 0xAF9B, 0xBFBA, 0x8FD9, 0x9FF8, 0x6E17, 0x7E36, 0x4E55, 0x5E74,
        0x2E93, 0x3EB2, 0x0ED1, 0x1EF0,
    };
    uint16_t crc = 0;
    for (size_t i = 0; i < len; ++i)
        crc = (uint16_t)((uint16_t)(crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
    return (uint16_t)(crc ^ 0xFFFF);
}

#ifdef __cplusplus
}
#endif

#endif /* KVT_PROTOCOL_H */
