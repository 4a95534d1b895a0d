#!/usr/bin/env python3
"""Prints the golden table of test_commands.cpp: each builder call with the frame bodies
(destination, identifier, data) written by hand from the command table, closed and stuffed by
golden.py's independent CRC and stuffing."""
from golden import close, stuff, freq_word

def h(*xs):
    return list(xs)

seq64 = list(range(64))
ts = [1, 0x80, 0x00, 0x03, 0x12, 0x34, 0x56]
CASES = [
    ('Race', 'Send_Race()', [h(0xFF, 0xFE)]),
    ('SetRid', 'Send_Set_RID(0xF0, 0x00123456, 7)', [h(0xF0, 0x02, 0x12, 0x34, 0x56, 0x07)]),
    ('SoftReset', 'Send_Soft_Reset(0xFF)', [h(0xFF, 0x03)]),
    ('TestSignalsTypeOnly', 'Send_Test_Signals(5, 1, kTs)', [h(0x05, 0x05, 0x01)]),
    ('TestSignalsChannels', 'Send_Test_Signals(5, 4, kTs)', [h(0x05, 0x05, 1, 0x80, 0x00, 0x03)]),
    ('TestSignalsLevel', 'Send_Test_Signals(5, 7, kTs)', [h(0x05, 0x05, *ts)]),
    ('TestSignals1kHz', 'Send_Test_Signals(5, 8, kTs1k)', [h(0x05, 0x05, *ts, 0x04, 0x30, 0x55)]),  # 274517
    ('TestSignalsAbove24k', 'Send_Test_Signals(5, 10, kTs30k)', [h(0x05, 0x05, *ts, 0x64, 0x87, 0xEE)]),  # 6588398
    ('WriteFlash', 'Send_Write_Flash(5, 0, 0x40, 0x00, kSeq64, 64)', [h(0x05, 0x15, 0x06, 0x00, 0x40, 0x00, *seq64)]),
    ('ReadFlash', 'Send_Read_Flash(5, 0, 0x40, 0x00, 64)', [h(0x05, 0x07, 0x00, 0x40, 0x00, 0x40)]),
    ('Poll', 'Send_Poll(9)', [h(0x09, 0x08)]),
    ('VolumeA', 'Send_Volume_A(5, 1, 2)', [h(0x05, 0x0A, 0x01, 0x02)]),
    ('VolumeB', 'Send_Volume_B(5, 1, 2)', [h(0x05, 0x0B, 0x01, 0x02)]),
    ('Standby', 'Send_Standby(5, 1)', [h(0x05, 0x0C, 0x01)]),
    ('SetInput', 'Send_Set_Input(5, DIGITAL, DUAL_WIRE_ON, INPUT_3, A_ON_B_ON)', [h(0x05, 0x0D, 0x39, 0x03)]),
    ('SetInputMasksItsFields', 'Send_Set_Input(5, 0xFF, 0xFF, INPUT_2, A_ON_B_MUTED)', [h(0x05, 0x0D, 0x2B, 0x01)]),
    ('SetEmphasis', 'Send_Set_Emphasis(5, 0x07, 0x02)', [h(0x05, 0x0E, 0x23)]),
    ('SplQuery', 'Send_SPL_Query(5)', [h(0x05, 0x0F)]),
    ('DspRead', 'Send_DSP_Coefficients(5, 0x81, kP)', [h(0x05, 0x10, 0x81, 0xA0)]),
    ('DspReadOfType7', 'Send_DSP_Coefficients(5, 0x87, kP)', [h(0x05, 0x10, 0x87, 0xA0)]),
    ('DspWriteType1', 'Send_DSP_Coefficients(5, 0x01, kP)', [h(0x05, 0x10, 0x01, 0xA0, 0xA1, 0xA2, 0xA3)]),
    ('DspWriteType8', 'Send_DSP_Coefficients(5, 0x48, kP)', [h(0x05, 0x10, 0x48, 0xA0, 0xA1, 0xA2, 0xA3)]),
    ('DspWriteType4', 'Send_DSP_Coefficients(5, 0x04, kP)', [h(0x05, 0x10, 0x04, *range(0xA0, 0xAA))]),
    ('DspWriteType5', 'Send_DSP_Coefficients(5, 0x05, kP)', [h(0x05, 0x10, 0x05, *range(0xA0, 0xAD))]),
    ('DspWriteType6', 'Send_DSP_Coefficients(5, 0x06, kP)', [h(0x05, 0x10, 0x06, *range(0xA0, 0xAD))]),
    ('DspWriteType7', 'Send_DSP_Coefficients(5, 0x07, kP)', [h(0x05, 0x10, 0x07, *range(0xA0, 0xB3))]),
    ('SetLfe', 'Send_Set_LFE(5, 1, 2, 7, 8)', [h(0x05, 0x11, 0x05, 0x87)]),
    ('SetLfeMasksItsFields', 'Send_Set_LFE(5, 0xFE, 0xFF, 0x18, 0x01)', [h(0x05, 0x11, 0x06, 0x18)]),
    ('LfeQuery', 'Send_LFE_Query(5)', [h(0x05, 0x12)]),
    ('UpgradeTwoWays', 'Send_Upgrade_Two_Ways(5, 1)', [h(0x05, 0x13, 0x01)]),
    ('VolumeAnal', 'Send_Volume_ANAL(5, 3, 4)', [h(0x05, 0x14, 0x03, 0x04)]),
    ('DaisyChain', 'Send_Set_Daisy_Chain(5, 1)', [h(0x05, 0x16, 0x01)]),
    ('NetSettingsOff', 'Send_Set_Net_Settings(BROADC_ADDR, 0)', [h(0xFF, 0x17, 0x00)]),
    ('NetSettingsOne', 'Send_Set_Net_Settings(5, 1)', [h(0x05, 0x17, 0x01)]),
    ('NetSettingsSave', 'Send_Set_Net_Settings(5, SAVE_SETTINGS)', [h(0x05, 0x15, 0x17, 0x02)]),
    ('NetSettingsRecall', 'Send_Set_Net_Settings(5, RECALL_SETTINGS)', [h(0x05, 0x15, 0x17, 0x03)]),
    ('BassManagement', 'Send_Bass_Management(5, kBass)', [h(0x05, 0x18, 0x80, 0x00, 0x00)]),
    ('BarCodeRead', 'Send_Bar_Code(5, READ_BAR_CODE, CStr("ignored"))', [h(0x05, 0x19, 0x01)]),
    ('BarCodeWrite', 'Send_Bar_Code(5, WRITE_BAR_CODE, CStr("AB12"))', [h(0x05, 0x15, 0x19, 0x00, 0x41, 0x42, 0x31, 0x32, 0x00)]),
    ('BarCodeWriteEmpty', 'Send_Bar_Code(5, WRITE_BAR_CODE, CStr(""))', [h(0x05, 0x15, 0x19, 0x00, 0x00)]),
    ('Boot', 'Send_Boot(5)', [h(0x05, 0x1A)]),
    ('VolumeMain', 'Send_Volume_MAIN(5, 0x12, 0x34)', [h(0x05, 0x1B, 0x12, 0x34)]),
    ('Peek', 'Send_Peek(5, 0xA5)', [h(0x05, 0x1C, 0x41, 0x35)]),
    ('Poke', 'Send_Poke(5, 0x3C, 0x0F)', [h(0x05, 0x1D, 0x33, 0x43, 0x30, 0x46)]),
    ('VolumeFraction', 'Send_Volume_FRACTION(BROADC_ADDR, kFraction)', [h(0xFF, 0x1F, 0x12, 0x34, 0x56)]),
    ('VolumeFractionStuffed', 'Send_Volume_FRACTION(BROADC_ADDR, kFractionSpecial)', [h(0xFF, 0x1F, 0x7E, 0x7D, 0x00)]),
    ('HardwareQuery', 'Send_Hardware_Query(5)', [h(0x05, 0x21)]),
    ('SoftwareQuery', 'Send_Software_Query(5)', [h(0x05, 0x22)]),
    ('StartVolume', 'Send_Start_Volume(5, 1, 2, 3, 4)', [h(0x05, 0x23, 0x01, 0x02, 0x03, 0x04)]),
    ('StayOnline', 'Send_Stay_Online(5)', [h(0x05, 0x04)]),
    ('DaQuery', 'Send_DA_Query(5)', [h(0x05, 0x25)]),
    ('InputQuery', 'Send_Input_Query(5, 2)', [h(0x05, 0x26, 0x02)]),
    ('DigitalAudioQuery', 'Send_Digital_Audio_Query(5, 0)', [h(0x05, 0x27, 0x00)]),
    ('SwitchHp', 'Send_Switch_HP(5, 1)', [h(0x05, 0x28, 0x01)]),
    ('SwitchLp', 'Send_Switch_LP(5, 0)', [h(0x05, 0x29, 0x00)]),
    ('BypassQuery', 'Send_Bypass_Query(5)', [h(0x05, 0x2A)]),
    ('Group', 'Send_Group(5, 12)', [h(0x05, 0x2B, 0x0C)]),
    ('UidQuery', 'Send_UID_Query(5)', [h(0x05, 0x2C)]),
    ('SetBypassInterfaceAttenuation', 'Send_Set_Bypass(MY_ADDR, KVT_IF_ATTENUATION_ON)', [h(0x01, 0x2D, 0x11)]),
    ('EraseFlash', 'Send_Erase_Flash(5, 0, 0x40, 0x00)', [h(0x05, 0x15, 0x30, 0x00, 0x40, 0x00)]),
    ('LoadDspCode', 'Send_Load_DSP_Code(5, 2)', [h(0x05, 0x15, 0x31, 0x02)]),
    ('UpgradeSoftware', 'Send_Upgrade_Software(5)', [h(0x05, 0x32)]),
    ('SetTiming', 'Send_Set_Timing(9, 0x12, 0xAB, 0x00, 0xFF)', [h(0x01, 0x30, 0x31, 0x32, 0x41, 0x42, 0x30, 0x30, 0x46, 0x46)]),
    ('SetTimingFourBytes', 'Send_Set_Timing(0x12, 0xAB, 0x00, 0xFF)', [h(0x01, 0x30, 0x31, 0x32, 0x41, 0x42, 0x30, 0x30, 0x46, 0x46)]),
    ('TimingQuery', 'Send_Timing_Query(9)', [h(0x01, 0x31)]),
    ('TimingQueryInterface', 'Send_Timing_Query()', [h(0x01, 0x31)]),
    ('BufferQuery', 'Send_Buffer_Query(9)', [h(0x01, 0x32)]),
    ('BufferQueryInterface', 'Send_Buffer_Query_Interface()', [h(0x01, 0x32)]),
    ('PollInterface', 'Send_Poll_Interface()', [h(0x01, 0x08)]),
    ('BootInterface', 'Send_Boot_Interface()', [h(0x01, 0x1A)]),
    ('HardwareQueryInterface', 'Send_Hardware_Query_Interface()', [h(0x01, 0x21)]),
    ('SoftwareQueryInterface', 'Send_Software_Query_Interface()', [h(0x01, 0x22)]),
    ('PeekInterface', 'Send_Peek_Interface(0xA5)', [h(0x01, 0x1C, 0x41, 0x35)]),
    ('PokeInterface', 'Send_Poke_Interface(0x3C, 0x0F)', [h(0x01, 0x1D, 0x33, 0x43, 0x30, 0x46)]),
    ('AllStandbyOff', 'Send_All_Standby_Off()', [h(0xFF, 0x0C, 0x00)]),
    ('AllStandbyOn', 'Send_All_Standby_On()', [h(0xFF, 0x0C, 0x01)]),
    ('AllBypassOn', 'Send_All_Bypass_On()', [h(0xFF, 0x28, 0x00), h(0xFF, 0x29, 0x00)]),
    ('AllBypassOff', 'Send_All_Bypass_Off()', [h(0xFF, 0x28, 0x01), h(0xFF, 0x29, 0x01)]),
    ('AllGroupOff', 'Send_All_Group_Off()', [h(0xFF, 0x2B, 0x01)]),
    ('AllGroupOn', 'Send_All_Group_On()', [h(0xFF, 0x2B, 0x00)]),
    ('GroupAttention', 'Send_Group_Attention(5)', [h(0x05, 0x2B, 12)]),
    ('GroupAdded', 'Send_Group_Added(5)', [h(0x05, 0x2B, 5)]),
    ('GroupRejected', 'Send_Group_Rejected(5)', [h(0x05, 0x2B, 3)]),
    ('GroupOff', 'Send_Group_Off(5)', [h(0x05, 0x2B, 21)]),
    ('GroupOn', 'Send_Group_On(5)', [h(0x05, 0x2B, 0)]),
    ('DistributedBassManagementOff', 'Send_Distributed_Bass_Management_Off(5)', [h(0x05, 0x3B, 0x01)]),
]

assert freq_word(1000) == 274517 and freq_word(30000) == 6588398

def row(name, call, bodies):
    wires = ', '.join('{' + ', '.join('0x%02X' % b for b in stuff(close(body))) + '}' for body in bodies)
    return '    {"%s", [] { return %s; }, {%s}},' % (name, call, wires)

if __name__ == '__main__':
    for c in CASES:
        print(row(*c))
