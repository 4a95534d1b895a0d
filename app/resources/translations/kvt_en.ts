<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="Confirm_String">
        <source>Confirm_String</source>
        <translation>Please confirm</translation>
    </message>
    <message id="No_Network_Connected">
        <source>No_Network_Connected</source>
        <translation>No USB interface answers, so KVT cannot reach the loudspeakers.

OK continues in demo mode, without loudspeakers. Cancel quits KVT.</translation>
    </message>
    <message id="OK_String">
        <source>OK_String</source>
        <translation>OK</translation>
    </message>
    <message id="Cancel_String">
        <source>Cancel_String</source>
        <translation>Cancel</translation>
    </message>
    <message id="KVT_Connected">
        <source>KVT_Connected</source>
        <translation>Connected to the USB interface.</translation>
    </message>
    <message id="FileNotFound">
        <source>FileNotFound</source>
        <translation>File not found</translation>
    </message>
    <message id="HelpNotFound">
        <source>HelpNotFound</source>
        <translation>The user manual (Manual.pdf) is not installed with KVT, so help cannot be shown.</translation>
    </message>
    <message id="Information_String">
        <source>Information_String</source>
        <translation>Information</translation>
    </message>
    <message id="LoudspeakerEditingLost">
        <source>LoudspeakerEditingLost</source>
        <translation>The loudspeaker being edited has left the network. Its editing is cancelled; click OK to close the window.</translation>
    </message>
    <message id="NoPDFViewer">
        <source>NoPDFViewer</source>
        <translation>No PDF viewer was found to show the user manual. Install evince, okular or zathura, or name a viewer in the PDFViewer setting.</translation>
    </message>
    <message id="KVT">
        <source>KVT</source>
        <translation>KVT</translation>
    </message>
    <message id="NoHelp">
        <source>NoHelp</source>
        <translation>This window has no page in the user manual.</translation>
    </message>
    <message id="Wizard_Quit_Conformation">
        <source>Wizard_Quit_Conformation</source>
        <translation>Quit KVT now?

OK quits KVT. Cancel goes back to KVT.</translation>
    </message>
    <message id="Error_String">
        <source>Error_String</source>
        <translation>Error</translation>
    </message>
    <message id="Engine_Not_Loaded">
        <source>Engine_Not_Loaded</source>
        <translation>The KVT engine could not be loaded, so KVT cannot start:</translation>
    </message>
    <message id="Engine_Entry_Points_Missing">
        <source>Engine_Entry_Points_Missing</source>
        <translation>The KVT engine lacks functions that KVT needs, so KVT cannot start:</translation>
    </message>
    <message id="Revision_String">
        <source>Revision_String</source>
        <translation>Revision:</translation>
    </message>
    <message id="Launch_Starting">
        <source>Launch_Starting</source>
        <translation>Starting the loudspeaker network…</translation>
    </message>
    <message id="Launch_Progress">
        <source>Launch_Progress</source>
        <translation>Start-up progress</translation>
    </message>
    <message id="Online_Title">
        <source>Online_Title</source>
        <translation>Loudspeakers online</translation>
    </message>
    <message id="Online_Heading">
        <source>Online_Heading</source>
        <translation>KVT found these loudspeakers on the network:</translation>
    </message>
    <message id="Online_Mains">
        <source>Online_Mains</source>
        <translation>Two-way and three-way loudspeakers:</translation>
    </message>
    <message id="Online_Subs">
        <source>Online_Subs</source>
        <translation>Subwoofers:</translation>
    </message>
    <message id="Online_Waiting">
        <source>Online_Waiting</source>
        <translation>Loudspeakers that come online are counted here; the counts are updated twice a second.</translation>
    </message>
    <message id="Next_String">
        <source>Next_String</source>
        <translation>Next</translation>
    </message>
    <message id="Help_String">
        <source>Help_String</source>
        <translation>Help</translation>
    </message>
    <message id="Quit_String">
        <source>Quit_String</source>
        <translation>Quit</translation>
    </message>
    <message id="FirstLaunch_Title">
        <source>FirstLaunch_Title</source>
        <translation>Welcome to KVT</translation>
    </message>
    <message id="FirstLaunch_Heading">
        <source>FirstLaunch_Heading</source>
        <translation>No setup has been made yet</translation>
    </message>
    <message id="FirstLaunch_Text">
        <source>FirstLaunch_Text</source>
        <translation>A setup tells KVT how your loudspeakers are cabled, grouped and tuned. The setup wizard builds the first one with you, step by step, from the loudspeakers found on the network.</translation>
    </message>
    <message id="FirstLaunch_Wizard">
        <source>FirstLaunch_Wizard</source>
        <translation>Start the setup wizard…</translation>
    </message>
    <message id="LoadList_Title">
        <source>LoadList_Title</source>
        <translation>Recent setups</translation>
    </message>
    <message id="LoadList_Heading">
        <source>LoadList_Heading</source>
        <translation>Setups opened recently:</translation>
    </message>
    <message id="LoadList_Table">
        <source>LoadList_Table</source>
        <translation>Recent setups</translation>
    </message>
    <message id="LoadList_Load">
        <source>LoadList_Load</source>
        <translation>Load</translation>
    </message>
    <message id="LoadList_Display">
        <source>LoadList_Display</source>
        <translation>Display</translation>
    </message>
    <message id="LoadList_New">
        <source>LoadList_New</source>
        <translation>New setup…</translation>
    </message>
    <message id="Main_Level_Title">
        <source>Main_Level_Title</source>
        <translation>Level</translation>
    </message>
    <message id="Main_Level_Name">
        <source>Main_Level_Name</source>
        <translation>Main level</translation>
    </message>
    <message id="Main_Level_Field">
        <source>Main_Level_Field</source>
        <translation>Main level in dB</translation>
    </message>
    <message id="Main_SPL_Title">
        <source>Main_SPL_Title</source>
        <translation>SPL</translation>
    </message>
    <message id="Main_Dim">
        <source>Main_Dim</source>
        <translation>Dim</translation>
    </message>
    <message id="Main_MuteAll">
        <source>Main_MuteAll</source>
        <translation>Mute all</translation>
    </message>
    <message id="Main_Bypass">
        <source>Main_Bypass</source>
        <translation>Sub bypass</translation>
    </message>
    <message id="Main_BackToMain">
        <source>Main_BackToMain</source>
        <translation>Full window</translation>
    </message>
    <message id="Main_Presets">
        <source>Main_Presets</source>
        <translation>Presets</translation>
    </message>
    <message id="Preset1_Level_Name">
        <source>Preset1_Level_Name</source>
        <translation>Preset 1 level</translation>
    </message>
    <message id="Preset2_Level_Name">
        <source>Preset2_Level_Name</source>
        <translation>Preset 2 level</translation>
    </message>
    <message id="Preset3_Level_Name">
        <source>Preset3_Level_Name</source>
        <translation>Preset 3 level</translation>
    </message>
    <message id="Preset1_Level_Field">
        <source>Preset1_Level_Field</source>
        <translation>Preset 1 level in dB</translation>
    </message>
    <message id="Preset2_Level_Field">
        <source>Preset2_Level_Field</source>
        <translation>Preset 2 level in dB</translation>
    </message>
    <message id="Preset3_Level_Field">
        <source>Preset3_Level_Field</source>
        <translation>Preset 3 level in dB</translation>
    </message>
    <message id="Main_Preset1">
        <source>Main_Preset1</source>
        <translation>Preset 1</translation>
    </message>
    <message id="Main_Preset2">
        <source>Main_Preset2</source>
        <translation>Preset 2</translation>
    </message>
    <message id="Main_Preset3">
        <source>Main_Preset3</source>
        <translation>Preset 3</translation>
    </message>
    <message id="Main_FaderOnly">
        <source>Main_FaderOnly</source>
        <translation>Fader only</translation>
    </message>
    <message id="Main_dBDisplay">
        <source>Main_dBDisplay</source>
        <translation>dB display</translation>
    </message>
    <message id="Main_ShowdBDisplay">
        <source>Main_ShowdBDisplay</source>
        <translation>Show</translation>
    </message>
    <message id="Main_Transparency">
        <source>Main_Transparency</source>
        <translation>Opacity:</translation>
    </message>
    <message id="Main_Transparency_Name">
        <source>Main_Transparency_Name</source>
        <translation>dB display opacity</translation>
    </message>
    <message id="Main_Groups">
        <source>Main_Groups</source>
        <translation>Groups</translation>
    </message>
    <message id="Main_Outline_Name">
        <source>Main_Outline_Name</source>
        <translation>Groups and channels</translation>
    </message>
    <message id="dBDisplay_Title">
        <source>dBDisplay_Title</source>
        <translation>Level</translation>
    </message>
    <message id="Menu_File">
        <source>Menu_File</source>
        <translation>File</translation>
    </message>
    <message id="Menu_New">
        <source>Menu_New</source>
        <translation>New…</translation>
    </message>
    <message id="Menu_Open">
        <source>Menu_Open</source>
        <translation>Open…</translation>
    </message>
    <message id="Menu_OpenRecent">
        <source>Menu_OpenRecent</source>
        <translation>Open Recent</translation>
    </message>
    <message id="Menu_Close">
        <source>Menu_Close</source>
        <translation>Close</translation>
    </message>
    <message id="Menu_Save">
        <source>Menu_Save</source>
        <translation>Save</translation>
    </message>
    <message id="Menu_SaveAs">
        <source>Menu_SaveAs</source>
        <translation>Save As…</translation>
    </message>
    <message id="Menu_SaveEq1">
        <source>Menu_SaveEq1</source>
        <translation>Save Three-Way EQ File…</translation>
    </message>
    <message id="Menu_SaveEq2">
        <source>Menu_SaveEq2</source>
        <translation>Save Two-Way EQ File…</translation>
    </message>
    <message id="Menu_SaveEq3">
        <source>Menu_SaveEq3</source>
        <translation>Save Subwoofer EQ File…</translation>
    </message>
    <message id="Menu_OpenEq1">
        <source>Menu_OpenEq1</source>
        <translation>Open Three-Way EQ File…</translation>
    </message>
    <message id="Menu_OpenEq2">
        <source>Menu_OpenEq2</source>
        <translation>Open Two-Way EQ File…</translation>
    </message>
    <message id="Menu_OpenEq3">
        <source>Menu_OpenEq3</source>
        <translation>Open Subwoofer EQ File…</translation>
    </message>
    <message id="Menu_Quit">
        <source>Menu_Quit</source>
        <translation>Quit KVT</translation>
    </message>
    <message id="Menu_HelpMenu">
        <source>Menu_HelpMenu</source>
        <translation>Help</translation>
    </message>
    <message id="Menu_Help">
        <source>Menu_Help</source>
        <translation>KVT Help</translation>
    </message>
    <message id="LoadList_Selection">
        <source>LoadList_Selection</source>
        <translation>Setup to load</translation>
    </message>
    <message id="LoadList_Browse">
        <source>LoadList_Browse</source>
        <translation>Browse…</translation>
    </message>
    <message id="LoadList_Delete">
        <source>LoadList_Delete</source>
        <translation>Remove from list</translation>
    </message>
    <message id="OpenPanel_Title">
        <source>OpenPanel_Title</source>
        <translation>Open a setup</translation>
    </message>
    <message id="OpenPanel_Filter">
        <source>OpenPanel_Filter</source>
        <translation>KVT setups</translation>
    </message>
    <message id="Warning_String">
        <source>Warning_String</source>
        <translation>Warning</translation>
    </message>
    <message id="File_Not_Found">
        <source>File_Not_Found</source>
        <translation>The setup file cannot be found. It may have been moved, renamed or deleted. Nothing was loaded.</translation>
    </message>
    <message id="CouldNotFindAllLoudspeakers">
        <source>CouldNotFindAllLoudspeakers</source>
        <translation>No loudspeaker answers on the network. The setup is loaded, but its settings reach no loudspeaker until they are switched on and connected.</translation>
    </message>
    <message id="Setup_Path_Too_Long">
        <source>Setup_Path_Too_Long</source>
        <translation>The setup&apos;s folder and file name together are longer than KVT can keep (254 bytes). Nothing was loaded: move the setup to a folder with a shorter path, or give it a shorter name.</translation>
    </message>
    <message id="Setup_Not_Read">
        <source>Setup_Not_Read</source>
        <translation>The setup file cannot be read: it is damaged or is no KVT setup. Nothing was loaded; the open setup stays as it was.</translation>
    </message>
    <message id="Setup_Load_Busy">
        <source>Setup_Load_Busy</source>
        <translation>The loudspeaker watch did not stop in time, so the setup was not loaded. Please try again.</translation>
    </message>
    <message id="SaveChangesConfirm">
        <source>SaveChangesConfirm</source>
        <translation>The open setup has changes that are not saved. OK saves them first, Don&apos;t Save discards them, Cancel keeps the open setup.</translation>
    </message>
    <message id="Don't_Save_String">
        <source>Don't_Save_String</source>
        <translation>Don&apos;t Save</translation>
    </message>
    <message id="PasswordSaveWithDiffrentName">
        <source>PasswordSaveWithDiffrentName</source>
        <translation>That is not this setup's password, so nothing was saved. KVT stays open with your changes; to keep them under another name, use File &gt; Save As.</translation>
    </message>
    <message id="SetStartUpLevel">
        <source>SetStartUpLevel</source>
        <translation>Make the current main level the level this setup starts with?

OK stores it and saves the setup. Cancel changes nothing.</translation>
    </message>
    <message id="SaveFailed">
        <source>SaveFailed</source>
        <translation>The setup could not be saved. Its file is as it was before, and your changes are still open in KVT.</translation>
    </message>
    <message id="SetupPathRefused">
        <source>SetupPathRefused</source>
        <translation>This path cannot be used for a setup: it must name a file and take at most 254 bytes.</translation>
    </message>
    <message id="TunevoFolderReplace">
        <source>TunevoFolderReplace</source>
        <translation>A calibration folder of that name already exists. It belongs to another setup of the same name.

OK saves the setup and replaces that folder with this setup's calibration. Cancel saves nothing and leaves the folder as it is.</translation>
    </message>
    <message id="TunevoCopyFailed">
        <source>TunevoCopyFailed</source>
        <translation>The setup was saved, but its calibration folder could not be copied to the new name. The folder of the new name is as it was before.</translation>
    </message>
    <message id="EqFileNotWritten">
        <source>EqFileNotWritten</source>
        <translation>The EQ file could not be written.</translation>
    </message>
    <message id="EqFileNotRead">
        <source>EqFileNotRead</source>
        <translation>The EQ file was not read: nothing was changed and nothing sent to the loudspeaker.</translation>
    </message>
    <message id="SaveSetupFileFilter">
        <source>SaveSetupFileFilter</source>
        <translation>KVT setups</translation>
    </message>
    <message id="EqFileFilter">
        <source>EqFileFilter</source>
        <translation>EQ files</translation>
    </message>
    <message id="ExitPassword_Title">
        <source>ExitPassword_Title</source>
        <translation>Setup password</translation>
    </message>
    <message id="ExitPassword_Prompt">
        <source>ExitPassword_Prompt</source>
        <translation>This setup is protected by a password. Enter it to save the changes before KVT quits.</translation>
    </message>
    <message id="ExitPassword_Field_Name">
        <source>ExitPassword_Field_Name</source>
        <translation>Setup password</translation>
    </message>
    <message id="ExitPassword_Cancel">
        <source>ExitPassword_Cancel</source>
        <translation>Cancel and return</translation>
    </message>
    <message id="ExitPassword_OK">
        <source>ExitPassword_OK</source>
        <translation>Save and quit</translation>
    </message>
    <message id="Main_SelectedGroup_Name">
        <source>Main_SelectedGroup_Name</source>
        <translation>Selected group</translation>
    </message>
    <message id="Outline_Name">
        <source>Outline_Name</source>
        <translation>Group / channel</translation>
    </message>
    <message id="Outline_Solo">
        <source>Outline_Solo</source>
        <translation>Solo</translation>
    </message>
    <message id="Outline_Mute">
        <source>Outline_Mute</source>
        <translation>Mute</translation>
    </message>
    <message id="Outline_Solo_Cell">
        <source>Outline_Solo_Cell</source>
        <translation>Solo %1</translation>
    </message>
    <message id="Outline_Mute_Cell">
        <source>Outline_Mute_Cell</source>
        <translation>Mute %1</translation>
    </message>
    <message id="Tunevo_Title">
        <source>Tunevo_Title</source>
        <translation>Automatic Room Calibration</translation>
    </message>
    <message id="Tunevo_MeasureTab">
        <source>Tunevo_MeasureTab</source>
        <translation>Measurement</translation>
    </message>
    <message id="Tunevo_OptimiseTab">
        <source>Tunevo_OptimiseTab</source>
        <translation>Optimisation</translation>
    </message>
    <message id="Tunevo_Microphone">
        <source>Tunevo_Microphone</source>
        <translation>Microphone and sound input</translation>
    </message>
    <message id="Tunevo_MicSerial">
        <source>Tunevo_MicSerial</source>
        <translation>Microphone serial number:</translation>
    </message>
    <message id="Tunevo_MicSerial_Name">
        <source>Tunevo_MicSerial_Name</source>
        <translation>Microphone serial number</translation>
    </message>
    <message id="Tunevo_SoundInput">
        <source>Tunevo_SoundInput</source>
        <translation>Sound input:</translation>
    </message>
    <message id="Tunevo_SoundInput_Name">
        <source>Tunevo_SoundInput_Name</source>
        <translation>Sound input</translation>
    </message>
    <message id="Tunevo_Positions">
        <source>Tunevo_Positions</source>
        <translation>Microphone positions</translation>
    </message>
    <message id="Tunevo_OnePosition">
        <source>Tunevo_OnePosition</source>
        <translation>One microphone position</translation>
    </message>
    <message id="Tunevo_MorePositions">
        <source>Tunevo_MorePositions</source>
        <translation>Primary position and up to three extra positions</translation>
    </message>
    <message id="Tunevo_Primary">
        <source>Tunevo_Primary</source>
        <translation>Measure at the primary position</translation>
    </message>
    <message id="Tunevo_Position1">
        <source>Tunevo_Position1</source>
        <translation>Measure at extra position 1</translation>
    </message>
    <message id="Tunevo_Position2">
        <source>Tunevo_Position2</source>
        <translation>Measure at extra position 2</translation>
    </message>
    <message id="Tunevo_Position3">
        <source>Tunevo_Position3</source>
        <translation>Measure at extra position 3</translation>
    </message>
    <message id="Tunevo_Distance">
        <source>Tunevo_Distance</source>
        <translation>Move the microphone about 50 cm for each extra position.</translation>
    </message>
    <message id="Tunevo_Syntrel">
        <source>Tunevo_Syntrel</source>
        <translation>Align subwoofer phase...</translation>
    </message>
    <message id="Tunevo_StereoEq">
        <source>Tunevo_StereoEq</source>
        <translation>Stereo pair EQ</translation>
    </message>
    <message id="Tunevo_CancelModeEq">
        <source>Tunevo_CancelModeEq</source>
        <translation>Subwoofer cancel-mode EQ</translation>
    </message>
    <message id="Tunevo_Log_Name">
        <source>Tunevo_Log_Name</source>
        <translation>Calibration log</translation>
    </message>
    <message id="Tunevo_Progress_Name">
        <source>Tunevo_Progress_Name</source>
        <translation>Calibration progress</translation>
    </message>
    <message id="Tunevo_List_Name">
        <source>Tunevo_List_Name</source>
        <translation>Measured loudspeakers</translation>
    </message>
    <message id="Tunevo_List_Serial">
        <source>Tunevo_List_Serial</source>
        <translation>Serial number</translation>
    </message>
    <message id="Tunevo_List_Name_Column">
        <source>Tunevo_List_Name_Column</source>
        <translation>Name</translation>
    </message>
    <message id="Tunevo_Help">
        <source>Tunevo_Help</source>
        <translation>Help</translation>
    </message>
    <message id="Tunevo_Cancel">
        <source>Tunevo_Cancel</source>
        <translation>Cancel calibration</translation>
    </message>
    <message id="Tunevo_Calculate">
        <source>Tunevo_Calculate</source>
        <translation>Calculate</translation>
    </message>
    <message id="Tunevo_Finish">
        <source>Tunevo_Finish</source>
        <translation>Finish</translation>
    </message>
    <message id="Error">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="NoValidInput">
        <source>NoValidInput</source>
        <translation>No sound input can be used for the measurement microphone. Connect the microphone&#x27;s sound input (or the USB interface&#x27;s sound card) and open the calibration again.</translation>
    </message>
    <message id="Error in microphone serial number!">
        <source>Error in microphone serial number!</source>
        <translation>The stored microphone serial number cannot be read. The default microphone is used: type your microphone&#x27;s serial number.</translation>
    </message>
    <message id="Calibration Data Not Found">
        <source>Calibration Data Not Found</source>
        <translation>No calibration file was found for this microphone serial number. Check the number on the microphone, or install its calibration file.</translation>
    </message>
    <message id="DefaultSerialNumber">
        <source>DefaultSerialNumber</source>
        <translation>Serial number 0: the calibration uses the data of the default microphone.</translation>
    </message>
    <message id="BACKGROUD NOISE TOO HIGH, TUNEVO CANNOT OPERATE!!">
        <source>BACKGROUD NOISE TOO HIGH, TUNEVO CANNOT OPERATE!!</source>
        <translation>The background noise in the room is too high to measure. Make the room quiet, then start the measurement again.</translation>
    </message>
    <message id="Wide SyncPulse">
        <source>Wide SyncPulse</source>
        <translation>The sync pulse of the recording has the wrong width. OK measures this loudspeaker again; Cancel stops the measurement.</translation>
    </message>
    <message id="SyncNotFound">
        <source>SyncNotFound</source>
        <translation>The sync pulse was not found in the recording. Check the microphone and its cable. OK measures this loudspeaker again; Cancel stops the measurement.</translation>
    </message>
    <message id="LowSignal">
        <source>LowSignal</source>
        <translation>The recording level cannot be corrected further. Check the microphone&#x27;s position and the loudspeaker. OK measures this loudspeaker again; Cancel stops the measurement.</translation>
    </message>
    <message id="5 sec until start of measurement">
        <source>5 sec until start of measurement</source>
        <translation>5 seconds until the measurement starts</translation>
    </message>
    <message id="4 sec until start of measurement">
        <source>4 sec until start of measurement</source>
        <translation>4 seconds until the measurement starts</translation>
    </message>
    <message id="3 sec until start of measurement">
        <source>3 sec until start of measurement</source>
        <translation>3 seconds until the measurement starts</translation>
    </message>
    <message id="2 sec until start of measurement">
        <source>2 sec until start of measurement</source>
        <translation>2 seconds until the measurement starts</translation>
    </message>
    <message id="1 sec until start of measurement">
        <source>1 sec until start of measurement</source>
        <translation>1 second until the measurement starts</translation>
    </message>
    <message id="Checking the background noise in the room...">
        <source>Checking the background noise in the room...</source>
        <translation>Checking the background noise in the room...</translation>
    </message>
    <message id="Measuring Loudspeakers">
        <source>Measuring Loudspeakers</source>
        <translation>Measuring the loudspeakers</translation>
    </message>
    <message id="Recording error">
        <source>Recording error</source>
        <translation>Recording error</translation>
    </message>
    <message id="Error closing">
        <source>Error closing</source>
        <translation>The sound input did not close cleanly</translation>
    </message>
    <message id="Error Saving!!">
        <source>Error Saving!!</source>
        <translation>The recording could not be saved</translation>
    </message>
    <message id="ErrorMichrophoneVolumeSet">
        <source>ErrorMichrophoneVolumeSet</source>
        <translation>The input volume could not be set</translation>
    </message>
    <message id="High SyncPulse">
        <source>High SyncPulse</source>
        <translation>The sync pulse is too loud</translation>
    </message>
    <message id="Low SyncPulse">
        <source>Low SyncPulse</source>
        <translation>The sync pulse is too quiet</translation>
    </message>
    <message id="The Sync Pulse too wide.">
        <source>The Sync Pulse too wide.</source>
        <translation>The sync pulse has the wrong width.</translation>
    </message>
    <message id="Measurement canceled.">
        <source>Measurement canceled.</source>
        <translation>Measurement cancelled.</translation>
    </message>
    <message id="Move microphone">
        <source>Move microphone</source>
        <translation>Move the microphone to the next position and press its button.</translation>
    </message>
    <message id="Loudspeakers measured">
        <source>Loudspeakers measured</source>
        <translation>All loudspeakers are measured.</translation>
    </message>
    <message id="Press Calculate">
        <source>Press Calculate</source>
        <translation>Press Calculate to compute the room correction.</translation>
    </message>
    <message id="Input Calibration">
        <source>Input Calibration</source>
        <translation>Input calibration: finding the recording level of the sound input...</translation>
    </message>
    <message id="Input Calibration failed">
        <source>Input Calibration failed</source>
        <translation>Input calibration failed.</translation>
    </message>
    <message id="Recording Level Not Set">
        <source>Recording Level Not Set</source>
        <translation>The recording level could not be set: the sound input stays too loud, even with the attenuator on. Lower the gain of the sound input.</translation>
    </message>
    <message id="Cable not connected">
        <source>Cable not connected</source>
        <translation>No sync pulse reaches the sound input. Check that the loop-back cable is connected.</translation>
    </message>
    <message id="DefaultSoundCardChange">
        <source>DefaultSoundCardChange</source>
        <translation>The sound input is not the one the input calibration was made with, so the input calibration is made again. Calibrated with:</translation>
    </message>
    <message id="Main_SystemSetup">
        <source>Main_SystemSetup</source>
        <translation>Setup...</translation>
    </message>
    <message id="Setup_Window_Title">
        <source>Setup_Window_Title</source>
        <translation>System Setup</translation>
    </message>
    <message id="Setup_Drawer_Name">
        <source>Setup_Drawer_Name</source>
        <translation>Level controls</translation>
    </message>
    <message id="Setup_Cables_Title">
        <source>Setup_Cables_Title</source>
        <translation>Audio cables</translation>
    </message>
    <message id="Setup_Cable_Table_Name">
        <source>Setup_Cable_Table_Name</source>
        <translation>Audio cables</translation>
    </message>
    <message id="Setup_Cable_Column">
        <source>Setup_Cable_Column</source>
        <translation>Cable</translation>
    </message>
    <message id="Setup_Add_Cable">
        <source>Setup_Add_Cable</source>
        <translation>Add Cable</translation>
    </message>
    <message id="Setup_Edit_Cable">
        <source>Setup_Edit_Cable</source>
        <translation>Edit Cable</translation>
    </message>
    <message id="Setup_Delete_Cable">
        <source>Setup_Delete_Cable</source>
        <translation>Delete Cable</translation>
    </message>
    <message id="Setup_Groups_Title">
        <source>Setup_Groups_Title</source>
        <translation>Groups</translation>
    </message>
    <message id="Setup_Group_Table_Name">
        <source>Setup_Group_Table_Name</source>
        <translation>Groups</translation>
    </message>
    <message id="Setup_Group_Column">
        <source>Setup_Group_Column</source>
        <translation>Group</translation>
    </message>
    <message id="Setup_Add_Group">
        <source>Setup_Add_Group</source>
        <translation>Add Group</translation>
    </message>
    <message id="Setup_Copy_Group">
        <source>Setup_Copy_Group</source>
        <translation>Copy Group</translation>
    </message>
    <message id="Setup_Edit_Group">
        <source>Setup_Edit_Group</source>
        <translation>Edit Group</translation>
    </message>
    <message id="Setup_Delete_Group">
        <source>Setup_Delete_Group</source>
        <translation>Delete Group</translation>
    </message>
    <message id="Setup_Loudspeakers_Title">
        <source>Setup_Loudspeakers_Title</source>
        <translation>Loudspeakers</translation>
    </message>
    <message id="Setup_Loudspeaker_Table_Name">
        <source>Setup_Loudspeaker_Table_Name</source>
        <translation>Loudspeakers</translation>
    </message>
    <message id="Setup_Loudspeaker_Column">
        <source>Setup_Loudspeaker_Column</source>
        <translation>Loudspeaker</translation>
    </message>
    <message id="Setup_Channel_Column">
        <source>Setup_Channel_Column</source>
        <translation>Channel</translation>
    </message>
    <message id="Setup_Switch_Column">
        <source>Setup_Switch_Column</source>
        <translation>Store switch</translation>
    </message>
    <message id="Setup_Input_Settings">
        <source>Setup_Input_Settings</source>
        <translation>Input Settings...</translation>
    </message>
    <message id="Setup_Acoustic_Settings">
        <source>Setup_Acoustic_Settings</source>
        <translation>Acoustic Settings...</translation>
    </message>
    <message id="Setup_Remove_Replace">
        <source>Setup_Remove_Replace</source>
        <translation>Remove or Replace...</translation>
    </message>
    <message id="Setup_Display_Content">
        <source>Setup_Display_Content</source>
        <translation>Report...</translation>
    </message>
    <message id="Setup_Bypass_EQ">
        <source>Setup_Bypass_EQ</source>
        <translation>Bypass EQ</translation>
    </message>
    <message id="Setup_Bypass_EQ_Tip">
        <source>Setup_Bypass_EQ_Tip</source>
        <translation>While down, the loudspeakers play without their room equalization</translation>
    </message>
    <message id="Setup_Video_Delay_Label">
        <source>Setup_Video_Delay_Label</source>
        <translation>Video delay compensation (ms):</translation>
    </message>
    <message id="Setup_Video_Delay_Name">
        <source>Setup_Video_Delay_Name</source>
        <translation>Video delay in milliseconds</translation>
    </message>
    <message id="Setup_Video_Stepper_Name">
        <source>Setup_Video_Stepper_Name</source>
        <translation>Video delay stepper</translation>
    </message>
    <message id="Setup_Back_To_Main">
        <source>Setup_Back_To_Main</source>
        <translation>Back to Main Window</translation>
    </message>
    <message id="GroupEdit_Title">
        <source>GroupEdit_Title</source>
        <translation>Group</translation>
    </message>
    <message id="GroupEdit_Name">
        <source>GroupEdit_Name</source>
        <translation>Group name:</translation>
    </message>
    <message id="GroupEdit_Name_Field">
        <source>GroupEdit_Name_Field</source>
        <translation>Group name</translation>
    </message>
    <message id="GroupEdit_Hint">
        <source>GroupEdit_Hint</source>
        <translation>Double-click a loudspeaker to add it to the group for that channel or take it out; double-click a channel to change all of its loudspeakers.</translation>
    </message>
    <message id="GroupEdit_Outline">
        <source>GroupEdit_Outline</source>
        <translation>Channels and loudspeakers of the group</translation>
    </message>
    <message id="GroupEdit_Member">
        <source>GroupEdit_Member</source>
        <translation>Plays this channel in the group</translation>
    </message>
    <message id="GroupEdit_NotMember">
        <source>GroupEdit_NotMember</source>
        <translation>Silent on this channel in the group</translation>
    </message>
    <message id="CableEdit_Title">
        <source>CableEdit_Title</source>
        <translation>Audio Cable</translation>
    </message>
    <message id="Cable_Box">
        <source>Cable_Box</source>
        <translation>Cable %1</translation>
    </message>
    <message id="CableEdit_ChannelA">
        <source>CableEdit_ChannelA</source>
        <translation>Channel A name:</translation>
    </message>
    <message id="CableEdit_ChannelA_Field">
        <source>CableEdit_ChannelA_Field</source>
        <translation>Channel A name</translation>
    </message>
    <message id="CableEdit_ChannelA_Type">
        <source>CableEdit_ChannelA_Type</source>
        <translation>Channel A type</translation>
    </message>
    <message id="CableEdit_ChannelB">
        <source>CableEdit_ChannelB</source>
        <translation>Channel B name:</translation>
    </message>
    <message id="CableEdit_ChannelB_Field">
        <source>CableEdit_ChannelB_Field</source>
        <translation>Channel B name</translation>
    </message>
    <message id="CableEdit_ChannelB_Type">
        <source>CableEdit_ChannelB_Type</source>
        <translation>Channel B type</translation>
    </message>
    <message id="CableEdit_Channel">
        <source>CableEdit_Channel</source>
        <translation>Channel name:</translation>
    </message>
    <message id="CableEdit_Channel_Field">
        <source>CableEdit_Channel_Field</source>
        <translation>Channel name</translation>
    </message>
    <message id="CableEdit_Channel_Type">
        <source>CableEdit_Channel_Type</source>
        <translation>Channel type</translation>
    </message>
    <message id="Cable_TypeNormal">
        <source>Cable_TypeNormal</source>
        <translation>Normal</translation>
    </message>
    <message id="Cable_TypeLfe">
        <source>Cable_TypeLfe</source>
        <translation>LFE</translation>
    </message>
    <message id="Cable_TypeNotInUse">
        <source>Cable_TypeNotInUse</source>
        <translation>Not in use</translation>
    </message>
    <message id="CablesCannotBeAdded">
        <source>CablesCannotBeAdded</source>
        <translation>A setup holds at most 12 cables. Delete a cable before you add another.</translation>
    </message>
    <message id="CannotDeleteCableInUse">
        <source>CannotDeleteCableInUse</source>
        <translation>A loudspeaker takes its signal from this cable, so it cannot be deleted. Connect the loudspeaker to another cable first (Input Settings).</translation>
    </message>
    <message id="DeleteAudioCableWarning">
        <source>DeleteAudioCableWarning</source>
        <translation>Delete this cable and its channels? OK deletes it and saves the setup; Cancel keeps it.</translation>
    </message>
    <message id="NameIgnoredAlert">
        <source>NameIgnoredAlert</source>
        <translation>That name is already in use. The name stays as it was.</translation>
    </message>
    <message id="SaveNewAudioCable">
        <source>SaveNewAudioCable</source>
        <translation>Save the cable? OK saves it in the setup file, Don't Save throws the changes away, Cancel goes back to the editor.</translation>
    </message>
    <message id="ConnectedButNotLFESystemSetup">
        <source>ConnectedButNotLFESystemSetup</source>
        <translation>A subwoofer takes this cable on an input that cannot play an LFE channel. The type is kept; connect the subwoofer to an input that takes LFE.</translation>
    </message>
    <message id="SaveNewGroup">
        <source>SaveNewGroup</source>
        <translation>Save the group? OK saves it in the setup file, Don't Save throws the changes away, Cancel goes back to the editor.</translation>
    </message>
    <message id="AtleastOneGroup">
        <source>AtleastOneGroup</source>
        <translation>A setup needs at least one group: the last group cannot be deleted.</translation>
    </message>
    <message id="SureDeleteThisGroup">
        <source>SureDeleteThisGroup</source>
        <translation>Delete this group? OK deletes it and saves the setup; Cancel keeps it.</translation>
    </message>
    <!-- Input settings, removal and replacement -->
    <message id="EditInput_Loudspeaker">
        <source>EditInput_Loudspeaker</source>
        <translation>Loudspeaker</translation>
    </message>
    <message id="EditInput_NameLabel">
        <source>EditInput_NameLabel</source>
        <translation>Name:</translation>
    </message>
    <message id="EditInput_ModelLabel">
        <source>EditInput_ModelLabel</source>
        <translation>Model:</translation>
    </message>
    <message id="EditInput_SerialLabel">
        <source>EditInput_SerialLabel</source>
        <translation>Serial number:</translation>
    </message>
    <message id="EditInput_DescSub">
        <source>EditInput_DescSub</source>
        <translation>Choose the cable on each input of the subwoofer and the channels it takes from it.</translation>
    </message>
    <message id="EditInput_Text1Sub">
        <source>EditInput_Text1Sub</source>
        <translation>Only input 4 takes a cable with an LFE channel.</translation>
    </message>
    <message id="EditInput_SubCables">
        <source>EditInput_SubCables</source>
        <translation>Cables</translation>
    </message>
    <message id="EditInput_Input1">
        <source>EditInput_Input1</source>
        <translation>Input 1:</translation>
    </message>
    <message id="EditInput_Input1_Name">
        <source>EditInput_Input1_Name</source>
        <translation>Cable on input 1</translation>
    </message>
    <message id="EditInput_Input2">
        <source>EditInput_Input2</source>
        <translation>Input 2:</translation>
    </message>
    <message id="EditInput_Input2_Name">
        <source>EditInput_Input2_Name</source>
        <translation>Cable on input 2</translation>
    </message>
    <message id="EditInput_Input3">
        <source>EditInput_Input3</source>
        <translation>Input 3:</translation>
    </message>
    <message id="EditInput_Input3_Name">
        <source>EditInput_Input3_Name</source>
        <translation>Cable on input 3</translation>
    </message>
    <message id="EditInput_Input4">
        <source>EditInput_Input4</source>
        <translation>Input 4:</translation>
    </message>
    <message id="EditInput_Input4_Name">
        <source>EditInput_Input4_Name</source>
        <translation>Cable on input 4</translation>
    </message>
    <message id="EditInput_SubText">
        <source>EditInput_SubText</source>
        <translation>Channel A and channel B of each cable:</translation>
    </message>
    <message id="EditInput_PassThrough">
        <source>EditInput_PassThrough</source>
        <translation>Pass-through mode</translation>
    </message>
    <message id="EditInput_SubText1">
        <source>EditInput_SubText1</source>
        <translation>In pass-through mode the subwoofer takes no bass management.</translation>
    </message>
    <message id="EditInput_DescLoud">
        <source>EditInput_DescLoud</source>
        <translation>Choose the cable of the loudspeaker and the channels it plays.</translation>
    </message>
    <message id="EditInput_Text1Loud">
        <source>EditInput_Text1Loud</source>
        <translation>With no cable the loudspeaker plays nothing.</translation>
    </message>
    <message id="EditInput_MainCable">
        <source>EditInput_MainCable</source>
        <translation>Cable</translation>
    </message>
    <message id="EditInput_MainCable_Name">
        <source>EditInput_MainCable_Name</source>
        <translation>Cable of the loudspeaker</translation>
    </message>
    <message id="EditInput_MainText">
        <source>EditInput_MainText</source>
        <translation>Channels the loudspeaker plays:</translation>
    </message>
    <message id="EditInput_MainChannels">
        <source>EditInput_MainChannels</source>
        <translation>Channel Selection</translation>
    </message>
    <message id="EditInput_MainText1">
        <source>EditInput_MainText1</source>
        <translation>The changes reach the loudspeaker at once; Cancel puts them back.</translation>
    </message>
    <message id="EditInput_Identify">
        <source>EditInput_Identify</source>
        <translation>Play Identification Tone</translation>
    </message>
    <message id="EditInput_Save">
        <source>EditInput_Save</source>
        <translation>Save Inputs</translation>
    </message>
    <message id="ReplaceRemove_Title">
        <source>ReplaceRemove_Title</source>
        <translation>Vartelo Kovanti - Remove or Replace Loudspeaker</translation>
    </message>
    <message id="ReplaceRemove_Offline">
        <source>ReplaceRemove_Offline</source>
        <translation>Offline loudspeaker:</translation>
    </message>
    <message id="ReplaceRemove_Offline_Name">
        <source>ReplaceRemove_Offline_Name</source>
        <translation>Offline loudspeaker</translation>
    </message>
    <message id="ReplaceRemove_Action">
        <source>ReplaceRemove_Action</source>
        <translation>What to do</translation>
    </message>
    <message id="ReplaceRemove_Remove">
        <source>ReplaceRemove_Remove</source>
        <translation>Remove the loudspeaker from the setup</translation>
    </message>
    <message id="ReplaceRemove_Replace">
        <source>ReplaceRemove_Replace</source>
        <translation>Replace it by the loudspeaker selected below</translation>
    </message>
    <message id="ReplaceRemove_Candidates">
        <source>ReplaceRemove_Candidates</source>
        <translation>Online loudspeakers of the same kind on no channel (the selected one plays its tone):</translation>
    </message>
    <message id="ReplaceRemove_Table_Name">
        <source>ReplaceRemove_Table_Name</source>
        <translation>Replacement loudspeakers</translation>
    </message>
    <message id="ChangingCableChangesInput">
        <source>ChangingCableChangesInput</source>
        <translation>Changing the inputs of this loudspeaker changes what it plays. The system is muted while you edit them. Do you want to go on?</translation>
    </message>
    <message id="SaveInputSettingToFile">
        <source>SaveInputSettingToFile</source>
        <translation>Do you want to store the changed inputs in the setup file? Don't Write keeps the inputs as they were; Cancel goes back to editing.</translation>
    </message>
    <message id="Don't_Write_String">
        <source>Don't_Write_String</source>
        <translation>Don't Write</translation>
    </message>
    <message id="LFECableAssignWarning">
        <source>LFECableAssignWarning</source>
        <translation>This cable carries an LFE channel. Only input 4 of a subwoofer takes such a cable.</translation>
    </message>
    <message id="CableUsedWarning">
        <source>CableUsedWarning</source>
        <translation>Another input of this subwoofer already takes this cable.</translation>
    </message>
    <message id="LoudspeakerWillBeDeletedPermenantly">
        <source>LoudspeakerWillBeDeletedPermenantly</source>
        <translation>The loudspeaker will be removed from the setup for good, with its settings. The setup is stored.</translation>
    </message>
    <message id="LoudspeakerWillBeReplaced">
        <source>LoudspeakerWillBeReplaced</source>
        <translation>The selected loudspeaker will take the place of the offline one, with its name, channel and settings. The setup is stored.</translation>
    </message>
    <message id="LoudspeakerNotRemoved">
        <source>LoudspeakerNotRemoved</source>
        <translation>The loudspeaker could not be removed: it is still in the setup.</translation>
    </message>
    <message id="LoudspeakerNotReplaced">
        <source>LoudspeakerNotReplaced</source>
        <translation>The loudspeaker could not be replaced: it is still in the setup.</translation>
    </message>
    <message id="ReplaceRemove_Column_Loudspeaker">
        <source>ReplaceRemove_Column_Loudspeaker</source>
        <translation>Loudspeaker</translation>
    </message>
    <message id="ReplaceRemove_Column_Channel">
        <source>ReplaceRemove_Column_Channel</source>
        <translation>Channel</translation>
    </message>
    <message id="ReplaceRemove_Subwoofer">
        <source>ReplaceRemove_Subwoofer</source>
        <translation>Subwoofer</translation>
    </message>
    <message id="ReplaceRemove_Monitor">
        <source>ReplaceRemove_Monitor</source>
        <translation>Monitor</translation>
    </message>
    <!-- The setup and loudspeaker reports -->
    <message id="Setup_String1">
        <source>Setup_String1</source>
        <translation>Vartelo Kovanti setup report
</translation>
    </message>
    <message id="Date &amp; Time: ">
        <source>Date &amp; Time: </source>
        <translation>Date &amp; Time: </translation>
    </message>
    <message id="File_Not_Found.">
        <source>File_Not_Found.</source>
        <translation>The setup file cannot be found or cannot be read. Nothing is shown.</translation>
    </message>
    <message id="NOLoudspeakerSubwoofer">
        <source>NOLoudspeakerSubwoofer</source>
        <translation>This setup holds no loudspeaker and no subwoofer: there is nothing to report.</translation>
    </message>
    <message id="Report_Title">
        <source>Report_Title</source>
        <translation>Setup report</translation>
    </message>
    <message id="Report_Loudspeaker_Title">
        <source>Report_Loudspeaker_Title</source>
        <translation>Loudspeaker report</translation>
    </message>
    <message id="Report_Text_Name">
        <source>Report_Text_Name</source>
        <translation>Report text</translation>
    </message>
    <message id="Wizard_CableList_Heading">
        <source>Wizard_CableList_Heading</source>
        <translation>List of cables</translation>
    </message>
    <message id="Wizard_CableList_Text">
        <source>Wizard_CableList_Text</source>
        <translation>These are the cables of the new setup. Select one and press Delete to remove it; Back returns to the last cable.</translation>
    </message>
    <message id="Wizard_CableList_Table">
        <source>Wizard_CableList_Table</source>
        <translation>Audio cables</translation>
    </message>
    <message id="Wizard_CableList_Delete">
        <source>Wizard_CableList_Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="Wizard_Back">
        <source>Wizard_Back</source>
        <translation>Back</translation>
    </message>
    <message id="Wizard_Cable_Heading">
        <source>Wizard_Cable_Heading</source>
        <translation>Audio cables</translation>
    </message>
    <message id="Wizard_Cable_Text">
        <source>Wizard_Cable_Text</source>
        <translation>Name each channel of the cable and say what it carries. Add makes the next cable; Next shows the list of all cables.</translation>
    </message>
    <message id="Wizard_Cable_ALabel">
        <source>Wizard_Cable_ALabel</source>
        <translation>Channel A:</translation>
    </message>
    <message id="Wizard_Cable_AName">
        <source>Wizard_Cable_AName</source>
        <translation>Name of channel A</translation>
    </message>
    <message id="Wizard_Cable_BLabel">
        <source>Wizard_Cable_BLabel</source>
        <translation>Channel B:</translation>
    </message>
    <message id="Wizard_Cable_BName">
        <source>Wizard_Cable_BName</source>
        <translation>Name of channel B</translation>
    </message>
    <message id="Wizard_Cable_AType">
        <source>Wizard_Cable_AType</source>
        <translation>Type of channel A</translation>
    </message>
    <message id="Wizard_Cable_Normal">
        <source>Wizard_Cable_Normal</source>
        <translation>Normal</translation>
    </message>
    <message id="Wizard_Cable_Lfe">
        <source>Wizard_Cable_Lfe</source>
        <translation>LFE</translation>
    </message>
    <message id="Wizard_Cable_Unused">
        <source>Wizard_Cable_Unused</source>
        <translation>Not in use</translation>
    </message>
    <message id="Wizard_Cable_BType">
        <source>Wizard_Cable_BType</source>
        <translation>Type of channel B</translation>
    </message>
    <message id="Wizard_Cable_OneLabel">
        <source>Wizard_Cable_OneLabel</source>
        <translation>Channel:</translation>
    </message>
    <message id="Wizard_Cable_OneName">
        <source>Wizard_Cable_OneName</source>
        <translation>Name of the channel</translation>
    </message>
    <message id="Wizard_Cable_OneType">
        <source>Wizard_Cable_OneType</source>
        <translation>Type of the channel</translation>
    </message>
    <message id="Wizard_Cable_Add">
        <source>Wizard_Cable_Add</source>
        <translation>Add Cable</translation>
    </message>
    <message id="Wizard_Demo_Heading">
        <source>Wizard_Demo_Heading</source>
        <translation>Simulated loudspeakers</translation>
    </message>
    <message id="Wizard_Demo_Text">
        <source>Wizard_Demo_Text</source>
        <translation>No interface is connected, so KVT works in demo mode. Say how many loudspeakers the setup is for: the wizard simulates them. The bus holds at most 123 in all.</translation>
    </message>
    <message id="Wizard_Demo_Monitors">
        <source>Wizard_Demo_Monitors</source>
        <translation>Monitors:</translation>
    </message>
    <message id="Wizard_Demo_Monitors_Name">
        <source>Wizard_Demo_Monitors_Name</source>
        <translation>Number of monitors</translation>
    </message>
    <message id="Wizard_Demo_Woofers">
        <source>Wizard_Demo_Woofers</source>
        <translation>Subwoofers:</translation>
    </message>
    <message id="Wizard_Demo_Woofers_Name">
        <source>Wizard_Demo_Woofers_Name</source>
        <translation>Number of subwoofers</translation>
    </message>
    <message id="Wizard_Digital_Heading">
        <source>Wizard_Digital_Heading</source>
        <translation>Digital mode</translation>
    </message>
    <message id="Wizard_Digital_Text">
        <source>Wizard_Digital_Text</source>
        <translation>How many channels does each digital cable carry?</translation>
    </message>
    <message id="Wizard_Digital_Box">
        <source>Wizard_Digital_Box</source>
        <translation>Channels per cable</translation>
    </message>
    <message id="Wizard_Digital_Two">
        <source>Wizard_Digital_Two</source>
        <translation>Two channels (A and B) per cable</translation>
    </message>
    <message id="Wizard_Digital_One">
        <source>Wizard_Digital_One</source>
        <translation>One channel per cable</translation>
    </message>
    <message id="Wizard_Intro_Heading">
        <source>Wizard_Intro_Heading</source>
        <translation>Make a new setup</translation>
    </message>
    <message id="Wizard_Intro_Text">
        <source>Wizard_Intro_Text</source>
        <translation>The setup wizard builds a setup from the loudspeakers found on the network. The manual wizard asks for each audio cable and each loudspeaker in turn. The rapid wizard builds one of the usual layouts from loudspeakers you mark.</translation>
    </message>
    <message id="Wizard_Intro_Manual">
        <source>Wizard_Intro_Manual</source>
        <translation>Manual Wizard…</translation>
    </message>
    <message id="Wizard_Intro_Rapid">
        <source>Wizard_Intro_Rapid</source>
        <translation>Rapid Wizard…</translation>
    </message>
    <message id="Wizard_Results_Heading">
        <source>Wizard_Results_Heading</source>
        <translation>Channels and loudspeakers</translation>
    </message>
    <message id="Wizard_Results_Text">
        <source>Wizard_Results_Text</source>
        <translation>Each channel with the loudspeakers that play it. Back returns to the last loudspeaker to change its connection.</translation>
    </message>
    <message id="Wizard_Results_Table">
        <source>Wizard_Results_Table</source>
        <translation>Channels and their loudspeakers</translation>
    </message>
    <message id="Wizard_Signal_Heading">
        <source>Wizard_Signal_Heading</source>
        <translation>Signal type</translation>
    </message>
    <message id="Wizard_Signal_Text">
        <source>Wizard_Signal_Text</source>
        <translation>How does the signal reach the loudspeakers?</translation>
    </message>
    <message id="Wizard_Signal_Box">
        <source>Wizard_Signal_Box</source>
        <translation>Signal</translation>
    </message>
    <message id="Wizard_Signal_Digital">
        <source>Wizard_Signal_Digital</source>
        <translation>Digital (AES/EBU)</translation>
    </message>
    <message id="Wizard_Signal_Analog">
        <source>Wizard_Signal_Analog</source>
        <translation>Analog</translation>
    </message>
    <message id="Alert_String">
        <source>Alert_String</source>
        <translation>Alert</translation>
    </message>
    <message id="AnalogInputWarning">
        <source>AnalogInputWarning</source>
        <translation>An analog setup cannot take subwoofers, and a subwoofer is online. Choose digital, or take the subwoofer off the network first.</translation>
    </message>
    <message id="ConnectedButNotLFE">
        <source>ConnectedButNotLFE</source>
        <translation>A subwoofer takes this cable on an input that cannot play an LFE channel. The type is kept; connect that subwoofer to input 4 on its connection page.</translation>
    </message>
    <message id="Wizard_Connection_MainText1">
        <source>Wizard_Connection_MainText1</source>
        <translation>The changes reach the loudspeaker at once. Back and Next step to the other loudspeakers.</translation>
    </message>
    <message id="Wizard_CableList_Column">
        <source>Wizard_CableList_Column</source>
        <translation>Cable</translation>
    </message>
    <message id="Wizard_Results_Channel">
        <source>Wizard_Results_Channel</source>
        <translation>Channel</translation>
    </message>
    <message id="Wizard_Results_Loudspeaker">
        <source>Wizard_Results_Loudspeaker</source>
        <translation>Loudspeaker</translation>
    </message>
    <!-- Calibration: optimisation, finish and cancel; the room-response window -->
    <message id="Tunevo_Graph_Name">
        <source>Tunevo_Graph_Name</source>
        <translation>Calibration curves</translation>
    </message>
    <message id="Tunevo_Graph_Legend">
        <source>Tunevo_Graph_Legend</source>
        <translation>Red: measured. Blue: filters. Green: corrected.</translation>
    </message>
    <message id="Optimizing Acoustical Settings...">
        <source>Optimizing Acoustical Settings...</source>
        <translation>Optimizing acoustical settings...</translation>
    </message>
    <message id="OptiMizationComplete">
        <source>OptiMizationComplete</source>
        <translation>The optimisation is complete. Select a loudspeaker in the list to see its curves; Finish stores the new settings.</translation>
    </message>
    <message id="OPtimizationCompleteRunSyntrel">
        <source>OPtimizationCompleteRunSyntrel</source>
        <translation>The optimisation is complete. Align the subwoofer phase next, then press Finish to store the new settings.</translation>
    </message>
    <message id="TunevoComponentError">
        <source>TunevoComponentError</source>
        <translation>The calculation reported an error.</translation>
    </message>
    <message id="TunevoCalculationFail">
        <source>TunevoCalculationFail</source>
        <translation>The calculation failed: no settings were computed.</translation>
    </message>
    <message id="ManualAcousticSaveConfirm">
        <source>ManualAcousticSaveConfirm</source>
        <translation>The acoustic settings have changed. Do you want to store them in the setup file? Don&apos;t Write leaves them unstored and goes back to the settings from before; Cancel goes on with the work in this window.</translation>
    </message>
    <message id="TunevoResultsNotTaken">
        <source>TunevoResultsNotTaken</source>
        <translation>The calculated settings could not be read: one of the result files is damaged. Nothing was stored; the calibration window stays open.</translation>
    </message>
    <message id="TunevoBackupFailed">
        <source>TunevoBackupFailed</source>
        <translation>The setup was stored, but its backup copy could not be written in the calibration folder.</translation>
    </message>
    <message id="LoudspeakerlostTunevowindowclose">
        <source>LoudspeakerlostTunevowindowclose</source>
        <translation>A loudspeaker left the network. The calibration ends without storing anything, and the setup is read again from its file.</translation>
    </message>
    <message id="Cannot_Open_File">
        <source>Cannot_Open_File</source>
        <translation>The file cannot be opened.</translation>
    </message>
    <message id="RealResponse_Title">
        <source>RealResponse_Title</source>
        <translation>Room Response</translation>
    </message>
    <message id="RealResponse_Graph_Name">
        <source>RealResponse_Graph_Name</source>
        <translation>Room response curves</translation>
    </message>
    <message id="RealResponse_Legend">
        <source>RealResponse_Legend</source>
        <translation>Red: measured response. Blue: the loudspeaker&apos;s filters. Green: corrected response.</translation>
    </message>
    <message id="RealResponse_Frequency">
        <source>RealResponse_Frequency</source>
        <translation>Frequency (Hz):</translation>
    </message>
    <message id="RealResponse_Frequency_Name">
        <source>RealResponse_Frequency_Name</source>
        <translation>Frequency at the pointer</translation>
    </message>
    <message id="RealResponse_Gain">
        <source>RealResponse_Gain</source>
        <translation>Level (dB):</translation>
    </message>
    <message id="RealResponse_Gain_Name">
        <source>RealResponse_Gain_Name</source>
        <translation>Level at the pointer</translation>
    </message>
    <message id="RealResponse_Smoothing">
        <source>RealResponse_Smoothing</source>
        <translation>Smoothing</translation>
    </message>
    <message id="RealResponse_NoSmoothing">
        <source>RealResponse_NoSmoothing</source>
        <translation>None</translation>
    </message>
    <message id="RealResponse_ThirdOctave">
        <source>RealResponse_ThirdOctave</source>
        <translation>1/3 octave</translation>
    </message>
    <message id="RealResponse_Displayed">
        <source>RealResponse_Displayed</source>
        <translation>Measured response</translation>
    </message>
    <message id="RealResponse_SinglePoint">
        <source>RealResponse_SinglePoint</source>
        <translation>Primary position</translation>
    </message>
    <message id="RealResponse_MultiPoint">
        <source>RealResponse_MultiPoint</source>
        <translation>Average of all positions</translation>
    </message>
    <message id="RealResponse_Span">
        <source>RealResponse_Span</source>
        <translation>Level span</translation>
    </message>
    <message id="RealResponse_Span35">
        <source>RealResponse_Span35</source>
        <translation>35 dB</translation>
    </message>
    <message id="RealResponse_Span70">
        <source>RealResponse_Span70</source>
        <translation>70 dB</translation>
    </message>
    <message id="RealResponse_Help">
        <source>RealResponse_Help</source>
        <translation>Help</translation>
    </message>
    <message id="RealResponse_Close">
        <source>RealResponse_Close</source>
        <translation>Close</translation>
    </message>
    <!-- Acoustic editor: the loudspeaker acoustic window -->
    <message id="Acoustic_Apply">
        <source>Acoustic_Apply</source>
        <translation>Apply</translation>
    </message>
    <message id="Acoustic_Axis">
        <source>Acoustic_Axis</source>
        <translation>Acoustic axis (degrees)</translation>
    </message>
    <message id="Acoustic_Before">
        <source>Acoustic_Before</source>
        <translation>Before editing</translation>
    </message>
    <message id="Acoustic_Cancel">
        <source>Acoustic_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="Acoustic_Coaxial">
        <source>Acoustic_Coaxial</source>
        <translation>Coaxial drivers: no axis to set</translation>
    </message>
    <message id="Acoustic_Desktop">
        <source>Acoustic_Desktop</source>
        <translation>Desktop compensation</translation>
    </message>
    <message id="Acoustic_Distance">
        <source>Acoustic_Distance</source>
        <translation>Distance and delay</translation>
    </message>
    <message id="Acoustic_Edited">
        <source>Acoustic_Edited</source>
        <translation>Edited</translation>
    </message>
    <message id="Acoustic_ExtraGain">
        <source>Acoustic_ExtraGain</source>
        <translation>Extra sensitivity</translation>
    </message>
    <message id="Acoustic_Hz">
        <source>Acoustic_Hz</source>
        <translation>Hz</translation>
    </message>
    <message id="Acoustic_Input">
        <source>Acoustic_Input</source>
        <translation>Input</translation>
    </message>
    <message id="Acoustic_Level">
        <source>Acoustic_Level</source>
        <translation>Level (dB)</translation>
    </message>
    <message id="Acoustic_Listen">
        <source>Acoustic_Listen</source>
        <translation>Listen to</translation>
    </message>
    <message id="Acoustic_Midrange">
        <source>Acoustic_Midrange</source>
        <translation>Midrange</translation>
    </message>
    <message id="Acoustic_Notches">
        <source>Acoustic_Notches</source>
        <translation>Notch filters</translation>
    </message>
    <message id="Acoustic_OK">
        <source>Acoustic_OK</source>
        <translation>OK</translation>
    </message>
    <message id="Acoustic_Pink">
        <source>Acoustic_Pink</source>
        <translation>Pink noise</translation>
    </message>
    <message id="Acoustic_Placement">
        <source>Acoustic_Placement</source>
        <translation>Placement</translation>
    </message>
    <message id="Acoustic_QSlider">
        <source>Acoustic_QSlider</source>
        <translation>Q of the selected notch</translation>
    </message>
    <message id="Acoustic_Shelves">
        <source>Acoustic_Shelves</source>
        <translation>Shelving filters</translation>
    </message>
    <message id="Acoustic_Solo">
        <source>Acoustic_Solo</source>
        <translation>Solo</translation>
    </message>
    <message id="Acoustic_TestSignal">
        <source>Acoustic_TestSignal</source>
        <translation>Test signal</translation>
    </message>
    <message id="Acoustic_Tweeter">
        <source>Acoustic_Tweeter</source>
        <translation>Tweeter</translation>
    </message>
    <message id="Acoustic_Window_Title">
        <source>Acoustic_Window_Title</source>
        <translation>Loudspeaker Acoustic Settings</translation>
    </message>
    <message id="Acoustic_Woofer">
        <source>Acoustic_Woofer</source>
        <translation>Woofer</translation>
    </message>
    <message id="Acoustic_dB">
        <source>Acoustic_dB</source>
        <translation>dB</translation>
    </message>
    <!-- Setup password, room profiles, standby timer, extra gain and knob settings -->
    <message id="Menu_SetupMenu">
        <source>Menu_SetupMenu</source>
        <translation>Setup</translation>
    </message>
    <message id="Menu_SystemSetup">
        <source>Menu_SystemSetup</source>
        <translation>System Setup…</translation>
    </message>
    <message id="Menu_StartUpLevel">
        <source>Menu_StartUpLevel</source>
        <translation>Use the Current Level at Start-up…</translation>
    </message>
    <message id="Menu_SetPassword">
        <source>Menu_SetPassword</source>
        <translation>Set Setup Password…</translation>
    </message>
    <message id="Menu_RemovePassword">
        <source>Menu_RemovePassword</source>
        <translation>Remove Setup Password…</translation>
    </message>
    <message id="Menu_RoomProfile">
        <source>Menu_RoomProfile</source>
        <translation>Room Profile</translation>
    </message>
    <message id="Menu_Profile1">
        <source>Menu_Profile1</source>
        <translation>Room profile 1</translation>
    </message>
    <message id="Menu_Profile2">
        <source>Menu_Profile2</source>
        <translation>Room profile 2</translation>
    </message>
    <message id="Menu_Profile3">
        <source>Menu_Profile3</source>
        <translation>Room profile 3</translation>
    </message>
    <message id="Menu_Profile4">
        <source>Menu_Profile4</source>
        <translation>Room profile 4</translation>
    </message>
    <message id="Menu_Profile5">
        <source>Menu_Profile5</source>
        <translation>Room profile 5</translation>
    </message>
    <message id="Menu_ProfileOff">
        <source>Menu_ProfileOff</source>
        <translation>No Room Profile</translation>
    </message>
    <message id="Menu_Standby">
        <source>Menu_Standby</source>
        <translation>Loudspeaker Standby</translation>
    </message>
    <message id="Menu_SleepNever">
        <source>Menu_SleepNever</source>
        <translation>Never</translation>
    </message>
    <message id="Menu_SleepHalfHour">
        <source>Menu_SleepHalfHour</source>
        <translation>After 30 Minutes</translation>
    </message>
    <message id="Menu_SleepOneHour">
        <source>Menu_SleepOneHour</source>
        <translation>After 1 Hour</translation>
    </message>
    <message id="Menu_SleepTwoHour">
        <source>Menu_SleepTwoHour</source>
        <translation>After 2 Hours</translation>
    </message>
    <message id="Menu_SleepThreeHour">
        <source>Menu_SleepThreeHour</source>
        <translation>After 3 Hours</translation>
    </message>
    <message id="Menu_SleepFourHour">
        <source>Menu_SleepFourHour</source>
        <translation>After 4 Hours</translation>
    </message>
    <message id="Menu_ExtraGain">
        <source>Menu_ExtraGain</source>
        <translation>Extra Gain</translation>
    </message>
    <message id="Menu_ExtraGain0">
        <source>Menu_ExtraGain0</source>
        <translation>0 dB</translation>
    </message>
    <message id="Menu_ExtraGain6">
        <source>Menu_ExtraGain6</source>
        <translation>+6 dB</translation>
    </message>
    <message id="Menu_ExtraGain12">
        <source>Menu_ExtraGain12</source>
        <translation>+12 dB</translation>
    </message>
    <message id="Menu_ExtraGain18">
        <source>Menu_ExtraGain18</source>
        <translation>+18 dB</translation>
    </message>
    <message id="Menu_KnobSettings">
        <source>Menu_KnobSettings</source>
        <translation>Knob Settings…</translation>
    </message>
    <message id="OldPassword_Title">
        <source>OldPassword_Title</source>
        <translation>Setup password</translation>
    </message>
    <message id="OldPassword_Prompt">
        <source>OldPassword_Prompt</source>
        <translation>This setup is protected by a password. Enter it to go on.</translation>
    </message>
    <message id="OldPassword_Field_Name">
        <source>OldPassword_Field_Name</source>
        <translation>Setup password</translation>
    </message>
    <message id="OldPassword_Cancel">
        <source>OldPassword_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="OldPassword_OK">
        <source>OldPassword_OK</source>
        <translation>OK</translation>
    </message>
    <message id="SetSystemSetupPassword">
        <source>SetSystemSetupPassword</source>
        <translation>Set System Setup Password</translation>
    </message>
    <message id="NewPassword_Prompt">
        <source>NewPassword_Prompt</source>
        <translation>Type the new password twice. From now on it is asked for before the setup or the loudspeakers' configuration is changed.</translation>
    </message>
    <message id="NewPassword_First">
        <source>NewPassword_First</source>
        <translation>New password:</translation>
    </message>
    <message id="NewPassword_First_Name">
        <source>NewPassword_First_Name</source>
        <translation>New password</translation>
    </message>
    <message id="NewPassword_Second">
        <source>NewPassword_Second</source>
        <translation>Type it again:</translation>
    </message>
    <message id="NewPassword_Second_Name">
        <source>NewPassword_Second_Name</source>
        <translation>New password again</translation>
    </message>
    <message id="NewPassword_Cancel">
        <source>NewPassword_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="NewPassword_OK">
        <source>NewPassword_OK</source>
        <translation>Set password</translation>
    </message>
    <message id="IncorrectCheckPassword">
        <source>IncorrectCheckPassword</source>
        <translation>That is not this setup's password, so nothing was changed. Choose the action again to retry.</translation>
    </message>
    <message id="PasswordProtectedChangesDiscarded">
        <source>PasswordProtectedChangesDiscarded</source>
        <translation>That is not the password of the file you chose, so it was not replaced. Your changes are kept: save them under another name.</translation>
    </message>
    <message id="AlreadyPasswordProtected">
        <source>AlreadyPasswordProtected</source>
        <translation>This setup already has a password. Do you want to replace it? You will be asked for the current one first.</translation>
    </message>
    <message id="WantToRemovePassword">
        <source>WantToRemovePassword</source>
        <translation>Do you want to remove this setup's password? You will be asked for it first.</translation>
    </message>
    <message id="NoPasswordSet">
        <source>NoPasswordSet</source>
        <translation>This setup has no password.</translation>
    </message>
    <message id="PasswordRemoved">
        <source>PasswordRemoved</source>
        <translation>The password was removed and the setup saved without it.</translation>
    </message>
    <message id="WrongPasswordPasswordNotRemoved">
        <source>WrongPasswordPasswordNotRemoved</source>
        <translation>That is not this setup's password, so it was not removed.</translation>
    </message>
    <message id="PasswordNotChangedError">
        <source>PasswordNotChangedError</source>
        <translation>The password was not changed: both fields must hold the same password, of 1 to 255 bytes.</translation>
    </message>
    <message id="PasswordNowBeenSet">
        <source>PasswordNowBeenSet</source>
        <translation>The password is set and the setup saved with it.</translation>
    </message>
    <message id="PasswordNowChanged">
        <source>PasswordNowChanged</source>
        <translation>The password is changed and the setup saved with it.</translation>
    </message>
    <message id="ChangePasswordCancelled">
        <source>ChangePasswordCancelled</source>
        <translation>The password was not changed.</translation>
    </message>
    <message id="RemovalPasswordCancelled">
        <source>RemovalPasswordCancelled</source>
        <translation>The password was not removed.</translation>
    </message>
    <message id="SetTilt">
        <source>SetTilt</source>
        <translation>Send this room profile's high-frequency shelves to every loudspeaker?</translation>
    </message>
    <message id="Set2Tilt">
        <source>Set2Tilt</source>
        <translation>The room profile was sent to the loudspeakers.</translation>
    </message>
    <message id="RemoveTilt">
        <source>RemoveTilt</source>
        <translation>Switch the room profile off? The loudspeakers' high-frequency shelves go back to 0 dB.</translation>
    </message>
    <message id="Remove2Tilt">
        <source>Remove2Tilt</source>
        <translation>The room profile is off.</translation>
    </message>
    <message id="VyloSet">
        <source>VyloSet</source>
        <translation>The standby timer was set in the loudspeakers.</translation>
    </message>
    <message id="VyloOffline">
        <source>VyloOffline</source>
        <translation>A loudspeaker of the setup is offline or did not answer, so the standby timer was not set in all loudspeakers.</translation>
    </message>
    <message id="VylonotSupported">
        <source>VylonotSupported</source>
        <translation>The standby timer was set; some loudspeakers of this setup do not have one.</translation>
    </message>
    <message id="ExtraGainSet">
        <source>ExtraGainSet</source>
        <translation>The extra gain was set in the loudspeakers.</translation>
    </message>
    <message id="ExtraGainOffline">
        <source>ExtraGainOffline</source>
        <translation>A loudspeaker of the setup is offline or did not answer, so the extra gain was not set in all loudspeakers.</translation>
    </message>
    <message id="ExtraGainnotSupported">
        <source>ExtraGainnotSupported</source>
        <translation>The extra gain was set; some loudspeakers of this setup do not have it.</translation>
    </message>
    <message id="Knob_Title">
        <source>Knob_Title</source>
        <translation>Knob Settings</translation>
    </message>
    <message id="Knob_Text">
        <source>Knob_Text</source>
        <translation>Turn functions of the USB knob off for this setup. A function that is off does nothing when the knob is used.</translation>
    </message>
    <message id="Knob_DisableLevel">
        <source>Knob_DisableLevel</source>
        <translation>Turning the knob does not change the level</translation>
    </message>
    <message id="Knob_DisableMute">
        <source>Knob_DisableMute</source>
        <translation>A short press does not mute all loudspeakers</translation>
    </message>
    <message id="Knob_DisableBypass">
        <source>Knob_DisableBypass</source>
        <translation>A long press does not switch the subwoofer bypass</translation>
    </message>
    <message id="Knob_Cancel">
        <source>Knob_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="Knob_OK">
        <source>Knob_OK</source>
        <translation>OK</translation>
    </message>
    <message id="KnobSettingsNotSaved">
        <source>KnobSettingsNotSaved</source>
        <translation>The knob settings are used now, but they could not be stored for this setup, so they are lost when it is loaded again.</translation>
    </message>
    <!-- Acoustic editor: the subwoofer acoustic window -->
    <message id="Sub_Window_Title">
        <source>Sub_Window_Title</source>
        <translation>Subwoofer Acoustic Settings</translation>
    </message>
    <message id="Sub_Q">
        <source>Sub_Q</source>
        <translation>Q</translation>
    </message>
    <message id="Sub_Notch1">
        <source>Sub_Notch1</source>
        <translation>Notch 1</translation>
    </message>
    <message id="Sub_Notch2">
        <source>Sub_Notch2</source>
        <translation>Notch 2</translation>
    </message>
    <message id="Sub_Notch3">
        <source>Sub_Notch3</source>
        <translation>Notch 3</translation>
    </message>
    <message id="Sub_Notch4">
        <source>Sub_Notch4</source>
        <translation>Notch 4</translation>
    </message>
    <message id="Sub_Crossover">
        <source>Sub_Crossover</source>
        <translation>Crossover</translation>
    </message>
    <message id="Sub_LFEBand">
        <source>Sub_LFEBand</source>
        <translation>LFE band</translation>
    </message>
    <message id="Sub_LFEGain">
        <source>Sub_LFEGain</source>
        <translation>LFE gain</translation>
    </message>
    <message id="Sub_Redirect">
        <source>Sub_Redirect</source>
        <translation>LFE redirect</translation>
    </message>
    <message id="Sub_RollOff">
        <source>Sub_RollOff</source>
        <translation>Bass roll-off</translation>
    </message>
    <message id="Sub_Phase">
        <source>Sub_Phase</source>
        <translation>Phase (degrees)</translation>
    </message>
    <message id="Sub_Invert">
        <source>Sub_Invert</source>
        <translation>Invert</translation>
    </message>
    <message id="Sub_Distance">
        <source>Sub_Distance</source>
        <translation>Distance</translation>
    </message>
    <message id="Sub_Delay">
        <source>Sub_Delay</source>
        <translation>Delay (ms)</translation>
    </message>
    <message id="Sub_CancelMode">
        <source>Sub_CancelMode</source>
        <translation>Cancel mode</translation>
    </message>
    <message id="Sub_Channel">
        <source>Sub_Channel</source>
        <translation>Channel</translation>
    </message>
    <message id="Menu_AcousticSetup">
        <source>Menu_AcousticSetup</source>
        <translation>Acoustic Set-up…</translation>
    </message>
    <message id="Menu_SPLReference">
        <source>Menu_SPLReference</source>
        <translation>SPL Reference…</translation>
    </message>
    <message id="Menu_RecallSettings">
        <source>Menu_RecallSettings</source>
        <translation>Recall Settings from All Online Loudspeakers</translation>
    </message>
    <message id="Menu_ChannelOrder">
        <source>Menu_ChannelOrder</source>
        <translation>Channel Order…</translation>
    </message>
    <message id="AcousticChoice_Title">
        <source>AcousticChoice_Title</source>
        <translation>Acoustic Set-up</translation>
    </message>
    <message id="AcousticChoice_Prompt">
        <source>AcousticChoice_Prompt</source>
        <translation>How do you want to set up the acoustics of the system?</translation>
    </message>
    <message id="AcousticChoice_Box">
        <source>AcousticChoice_Box</source>
        <translation>Set-up method</translation>
    </message>
    <message id="AcousticChoice_Manual">
        <source>AcousticChoice_Manual</source>
        <translation>Manual set-up with the acoustic settings wizard</translation>
    </message>
    <message id="AcousticChoice_SoundInput">
        <source>AcousticChoice_SoundInput</source>
        <translation>Automatic room calibration through the computer's sound input</translation>
    </message>
    <message id="AcousticChoice_InterfaceCard">
        <source>AcousticChoice_InterfaceCard</source>
        <translation>Automatic room calibration through the interface's sound card</translation>
    </message>
    <message id="AcousticChoice_Help">
        <source>AcousticChoice_Help</source>
        <translation>Help</translation>
    </message>
    <message id="AcousticChoice_Cancel">
        <source>AcousticChoice_Cancel</source>
        <translation>Back to the Main Window</translation>
    </message>
    <message id="AcousticChoice_OK">
        <source>AcousticChoice_OK</source>
        <translation>Start Set-up</translation>
    </message>
    <message id="AcousticChoice_Initializing">
        <source>AcousticChoice_Initializing</source>
        <translation>Initializing Vartelo sound card, please wait...</translation>
    </message>
    <message id="No_Enough_Loudspeaker">
        <source>No_Enough_Loudspeaker</source>
        <translation>No loudspeaker is online. Connect the loudspeakers and switch them on before the acoustic set-up.</translation>
    </message>
    <message id="NoWaveInDevice">
        <source>NoWaveInDevice</source>
        <translation>No sound input was found for the measurement microphone. Connect a sound input and try again.</translation>
    </message>
    <message id="SPLReference_Title">
        <source>SPLReference_Title</source>
        <translation>SPL Reference</translation>
    </message>
    <message id="SPLReference_Prompt">
        <source>SPLReference_Prompt</source>
        <translation>Measure the sound pressure level of the reference loudspeaker's test signal at the listening position and enter it here.</translation>
    </message>
    <message id="SPLReference_Level">
        <source>SPLReference_Level</source>
        <translation>Reference level:</translation>
    </message>
    <message id="SPLReference_Text_Name">
        <source>SPLReference_Text_Name</source>
        <translation>SPL reference level</translation>
    </message>
    <message id="SPLReference_Counter_Name">
        <source>SPLReference_Counter_Name</source>
        <translation>SPL reference level stepper</translation>
    </message>
    <message id="SPLReference_Unit">
        <source>SPLReference_Unit</source>
        <translation>dB SPL</translation>
    </message>
    <message id="SPLReference_Use">
        <source>SPLReference_Use</source>
        <translation>Show the level as SPL</translation>
    </message>
    <message id="SPLReference_Test">
        <source>SPLReference_Test</source>
        <translation>Test signal on the reference loudspeaker</translation>
    </message>
    <message id="SPLReference_FindNext">
        <source>SPLReference_FindNext</source>
        <translation>Find Next</translation>
    </message>
    <message id="SPLReference_Cancel">
        <source>SPLReference_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="SPLReference_OK">
        <source>SPLReference_OK</source>
        <translation>OK</translation>
    </message>
    <message id="ReferenceLevelDisabled">
        <source>ReferenceLevelDisabled</source>
        <translation>The SPL reference is switched off: the level is shown in dB again.</translation>
    </message>
    <message id="RecallAcousticSettings">
        <source>RecallAcousticSettings</source>
        <translation>Recall the stored acoustic settings of every online loudspeaker into the setup? OK recalls them, Cancel leaves the setup as it is.</translation>
    </message>
    <message id="RecallAcousticSettings2">
        <source>RecallAcousticSettings2</source>
        <translation>None of this setup's loudspeakers is on the network. Recall the stored acoustic settings of the online loudspeakers anyway? OK recalls them, Cancel leaves the setup as it is.</translation>
    </message>
    <message id="RecallAcousticSettingsDone">
        <source>RecallAcousticSettingsDone</source>
        <translation>The stored settings were recalled.</translation>
    </message>
    <message id="Syntrel_Title">
        <source>Syntrel_Title</source>
        <translation>Subwoofer Phase Alignment</translation>
    </message>
    <message id="Syntrel_Intro">
        <source>Syntrel_Intro</source>
        <translation>For each subwoofer choose a channel it plays and a monitor on that channel as its partner, then press Calibrate. Keep the microphone at the listening position and the room quiet.</translation>
    </message>
    <message id="Syntrel_SubwooferHeader">
        <source>Syntrel_SubwooferHeader</source>
        <translation>Subwoofer</translation>
    </message>
    <message id="Syntrel_CrossOverHeader">
        <source>Syntrel_CrossOverHeader</source>
        <translation>Crossover</translation>
    </message>
    <message id="Syntrel_ChannelHeader">
        <source>Syntrel_ChannelHeader</source>
        <translation>Channel</translation>
    </message>
    <message id="Syntrel_LoudspeakerHeader">
        <source>Syntrel_LoudspeakerHeader</source>
        <translation>Partner monitor</translation>
    </message>
    <message id="Syntrel_DegreeHeader">
        <source>Syntrel_DegreeHeader</source>
        <translation>Phase</translation>
    </message>
    <message id="Syntrel_Subwoofer1_Name">
        <source>Syntrel_Subwoofer1_Name</source>
        <translation>Subwoofer 1</translation>
    </message>
    <message id="Syntrel_CrossOver1_Name">
        <source>Syntrel_CrossOver1_Name</source>
        <translation>Crossover of subwoofer 1</translation>
    </message>
    <message id="Syntrel_Channel1_Name">
        <source>Syntrel_Channel1_Name</source>
        <translation>Channel of subwoofer 1</translation>
    </message>
    <message id="Syntrel_Loudspeaker1_Name">
        <source>Syntrel_Loudspeaker1_Name</source>
        <translation>Partner of subwoofer 1</translation>
    </message>
    <message id="Syntrel_Degree1_Name">
        <source>Syntrel_Degree1_Name</source>
        <translation>Phase of subwoofer 1</translation>
    </message>
    <message id="Syntrel_Subwoofer2_Name">
        <source>Syntrel_Subwoofer2_Name</source>
        <translation>Subwoofer 2</translation>
    </message>
    <message id="Syntrel_CrossOver2_Name">
        <source>Syntrel_CrossOver2_Name</source>
        <translation>Crossover of subwoofer 2</translation>
    </message>
    <message id="Syntrel_Channel2_Name">
        <source>Syntrel_Channel2_Name</source>
        <translation>Channel of subwoofer 2</translation>
    </message>
    <message id="Syntrel_Loudspeaker2_Name">
        <source>Syntrel_Loudspeaker2_Name</source>
        <translation>Partner of subwoofer 2</translation>
    </message>
    <message id="Syntrel_Degree2_Name">
        <source>Syntrel_Degree2_Name</source>
        <translation>Phase of subwoofer 2</translation>
    </message>
    <message id="Syntrel_Subwoofer3_Name">
        <source>Syntrel_Subwoofer3_Name</source>
        <translation>Subwoofer 3</translation>
    </message>
    <message id="Syntrel_CrossOver3_Name">
        <source>Syntrel_CrossOver3_Name</source>
        <translation>Crossover of subwoofer 3</translation>
    </message>
    <message id="Syntrel_Channel3_Name">
        <source>Syntrel_Channel3_Name</source>
        <translation>Channel of subwoofer 3</translation>
    </message>
    <message id="Syntrel_Loudspeaker3_Name">
        <source>Syntrel_Loudspeaker3_Name</source>
        <translation>Partner of subwoofer 3</translation>
    </message>
    <message id="Syntrel_Degree3_Name">
        <source>Syntrel_Degree3_Name</source>
        <translation>Phase of subwoofer 3</translation>
    </message>
    <message id="Syntrel_Subwoofer4_Name">
        <source>Syntrel_Subwoofer4_Name</source>
        <translation>Subwoofer 4</translation>
    </message>
    <message id="Syntrel_CrossOver4_Name">
        <source>Syntrel_CrossOver4_Name</source>
        <translation>Crossover of subwoofer 4</translation>
    </message>
    <message id="Syntrel_Channel4_Name">
        <source>Syntrel_Channel4_Name</source>
        <translation>Channel of subwoofer 4</translation>
    </message>
    <message id="Syntrel_Loudspeaker4_Name">
        <source>Syntrel_Loudspeaker4_Name</source>
        <translation>Partner of subwoofer 4</translation>
    </message>
    <message id="Syntrel_Degree4_Name">
        <source>Syntrel_Degree4_Name</source>
        <translation>Phase of subwoofer 4</translation>
    </message>
    <message id="Syntrel_Subwoofer5_Name">
        <source>Syntrel_Subwoofer5_Name</source>
        <translation>Subwoofer 5</translation>
    </message>
    <message id="Syntrel_CrossOver5_Name">
        <source>Syntrel_CrossOver5_Name</source>
        <translation>Crossover of subwoofer 5</translation>
    </message>
    <message id="Syntrel_Channel5_Name">
        <source>Syntrel_Channel5_Name</source>
        <translation>Channel of subwoofer 5</translation>
    </message>
    <message id="Syntrel_Loudspeaker5_Name">
        <source>Syntrel_Loudspeaker5_Name</source>
        <translation>Partner of subwoofer 5</translation>
    </message>
    <message id="Syntrel_Degree5_Name">
        <source>Syntrel_Degree5_Name</source>
        <translation>Phase of subwoofer 5</translation>
    </message>
    <message id="Syntrel_Subwoofer6_Name">
        <source>Syntrel_Subwoofer6_Name</source>
        <translation>Subwoofer 6</translation>
    </message>
    <message id="Syntrel_CrossOver6_Name">
        <source>Syntrel_CrossOver6_Name</source>
        <translation>Crossover of subwoofer 6</translation>
    </message>
    <message id="Syntrel_Channel6_Name">
        <source>Syntrel_Channel6_Name</source>
        <translation>Channel of subwoofer 6</translation>
    </message>
    <message id="Syntrel_Loudspeaker6_Name">
        <source>Syntrel_Loudspeaker6_Name</source>
        <translation>Partner of subwoofer 6</translation>
    </message>
    <message id="Syntrel_Degree6_Name">
        <source>Syntrel_Degree6_Name</source>
        <translation>Phase of subwoofer 6</translation>
    </message>
    <message id="Syntrel_Subwoofer7_Name">
        <source>Syntrel_Subwoofer7_Name</source>
        <translation>Subwoofer 7</translation>
    </message>
    <message id="Syntrel_CrossOver7_Name">
        <source>Syntrel_CrossOver7_Name</source>
        <translation>Crossover of subwoofer 7</translation>
    </message>
    <message id="Syntrel_Channel7_Name">
        <source>Syntrel_Channel7_Name</source>
        <translation>Channel of subwoofer 7</translation>
    </message>
    <message id="Syntrel_Loudspeaker7_Name">
        <source>Syntrel_Loudspeaker7_Name</source>
        <translation>Partner of subwoofer 7</translation>
    </message>
    <message id="Syntrel_Degree7_Name">
        <source>Syntrel_Degree7_Name</source>
        <translation>Phase of subwoofer 7</translation>
    </message>
    <message id="Syntrel_Subwoofer8_Name">
        <source>Syntrel_Subwoofer8_Name</source>
        <translation>Subwoofer 8</translation>
    </message>
    <message id="Syntrel_CrossOver8_Name">
        <source>Syntrel_CrossOver8_Name</source>
        <translation>Crossover of subwoofer 8</translation>
    </message>
    <message id="Syntrel_Channel8_Name">
        <source>Syntrel_Channel8_Name</source>
        <translation>Channel of subwoofer 8</translation>
    </message>
    <message id="Syntrel_Loudspeaker8_Name">
        <source>Syntrel_Loudspeaker8_Name</source>
        <translation>Partner of subwoofer 8</translation>
    </message>
    <message id="Syntrel_Degree8_Name">
        <source>Syntrel_Degree8_Name</source>
        <translation>Phase of subwoofer 8</translation>
    </message>
    <message id="Syntrel_Subwoofer9_Name">
        <source>Syntrel_Subwoofer9_Name</source>
        <translation>Subwoofer 9</translation>
    </message>
    <message id="Syntrel_CrossOver9_Name">
        <source>Syntrel_CrossOver9_Name</source>
        <translation>Crossover of subwoofer 9</translation>
    </message>
    <message id="Syntrel_Channel9_Name">
        <source>Syntrel_Channel9_Name</source>
        <translation>Channel of subwoofer 9</translation>
    </message>
    <message id="Syntrel_Loudspeaker9_Name">
        <source>Syntrel_Loudspeaker9_Name</source>
        <translation>Partner of subwoofer 9</translation>
    </message>
    <message id="Syntrel_Degree9_Name">
        <source>Syntrel_Degree9_Name</source>
        <translation>Phase of subwoofer 9</translation>
    </message>
    <message id="Syntrel_Subwoofer10_Name">
        <source>Syntrel_Subwoofer10_Name</source>
        <translation>Subwoofer 10</translation>
    </message>
    <message id="Syntrel_CrossOver10_Name">
        <source>Syntrel_CrossOver10_Name</source>
        <translation>Crossover of subwoofer 10</translation>
    </message>
    <message id="Syntrel_Channel10_Name">
        <source>Syntrel_Channel10_Name</source>
        <translation>Channel of subwoofer 10</translation>
    </message>
    <message id="Syntrel_Loudspeaker10_Name">
        <source>Syntrel_Loudspeaker10_Name</source>
        <translation>Partner of subwoofer 10</translation>
    </message>
    <message id="Syntrel_Degree10_Name">
        <source>Syntrel_Degree10_Name</source>
        <translation>Phase of subwoofer 10</translation>
    </message>
    <message id="Syntrel_IdTone">
        <source>Syntrel_IdTone</source>
        <translation>Identify</translation>
    </message>
    <message id="Syntrel_Progress_Name">
        <source>Syntrel_Progress_Name</source>
        <translation>Calibration progress</translation>
    </message>
    <message id="Syntrel_Help">
        <source>Syntrel_Help</source>
        <translation>Help</translation>
    </message>
    <message id="Syntrel_Cancel">
        <source>Syntrel_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="Syntrel_Finish">
        <source>Syntrel_Finish</source>
        <translation>Finish</translation>
    </message>
    <message id="Syntrel_Calibrate">
        <source>Syntrel_Calibrate</source>
        <translation>Calibrate</translation>
    </message>
    <message id="Run_Syntrel">
        <source>Run_Syntrel</source>
        <translation>Align the phase of each subwoofer with a partner monitor now? The calibration measurements made so far are kept.</translation>
    </message>
    <message id="Finished_Syntrel">
        <source>Finished_Syntrel</source>
        <translation>Subwoofer phase alignment finished.</translation>
    </message>
    <message id="Low_Tone_Level">
        <source>Low_Tone_Level</source>
        <translation>The subwoofer&apos;s test tone is too quiet at the microphone, even after the level was raised. Check the subwoofer, its channel and the microphone, then press Calibrate again.</translation>
    </message>
    <message id="Low_Tone_Level2">
        <source>Low_Tone_Level2</source>
        <translation>The partner monitor&apos;s test tone is too quiet at the microphone, even after the level was raised. Check the monitor, the channel and the microphone, then press Calibrate again.</translation>
    </message>
    <message id="Error_Recording">
        <source>Error_Recording</source>
        <translation>The microphone recording failed. The phase of this subwoofer was not changed. Check the sound input, then press Calibrate again.</translation>
    </message>
    <message id="Error_Saving">
        <source>Error_Saving</source>
        <translation>The recording could not be saved in the support folder. The phase of this subwoofer was not changed.</translation>
    </message>
    <message id="Recording the background noise failed.">
        <source>Recording the background noise failed.</source>
        <translation>Recording the background noise failed. Check the sound input, then press Calibrate again.</translation>
    </message>
    <message id="StereoEq_Title">
        <source>StereoEq_Title</source>
        <translation>Stereo Pair EQ</translation>
    </message>
    <message id="StereoEq_Intro">
        <source>StereoEq_Intro</source>
        <translation>Choose the monitors that stand symmetrically, two at a time, and add each pair. Their corrections are then computed together.</translation>
    </message>
    <message id="StereoEq_First_Name">
        <source>StereoEq_First_Name</source>
        <translation>First loudspeaker of the pair</translation>
    </message>
    <message id="StereoEq_Second_Name">
        <source>StereoEq_Second_Name</source>
        <translation>Second loudspeaker of the pair</translation>
    </message>
    <message id="StereoEq_Add">
        <source>StereoEq_Add</source>
        <translation>Add pair</translation>
    </message>
    <message id="StereoEq_Pairs_Name">
        <source>StereoEq_Pairs_Name</source>
        <translation>Stereo pairs</translation>
    </message>
    <message id="StereoEq_PairColumn">
        <source>StereoEq_PairColumn</source>
        <translation>Pair</translation>
    </message>
    <message id="StereoEq_Help">
        <source>StereoEq_Help</source>
        <translation>Help</translation>
    </message>
    <message id="StereoEq_Remove">
        <source>StereoEq_Remove</source>
        <translation>Remove pair</translation>
    </message>
    <message id="StereoEq_Cancel">
        <source>StereoEq_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="StereoEq_OK">
        <source>StereoEq_OK</source>
        <translation>OK</translation>
    </message>
    <message id="You cannot select the same loudspeaker in both list">
        <source>You cannot select the same loudspeaker in both list</source>
        <translation>The same loudspeaker cannot be chosen in both lists.</translation>
    </message>
    <message id="You cannot select the same loudspeaker twice!">
        <source>You cannot select the same loudspeaker twice!</source>
        <translation>This loudspeaker is already in a pair. Choose another one.</translation>
    </message>
    <message id="Selection not possible">
        <source>Selection not possible</source>
        <translation>Choose a loudspeaker in each list first: two different ones, neither of them chosen already.</translation>
    </message>
    <message id="Symmetrical Placement EQ&apos;s">
        <source>Symmetrical Placement EQ&apos;s</source>
        <translation>Symmetrical placement EQs</translation>
    </message>
    <message id="Optimizing Symmetrical Placement EQ&apos;s.">
        <source>Optimizing Symmetrical Placement EQ&apos;s.</source>
        <translation>Optimising the symmetrical placement EQs.</translation>
    </message>
    <message id="CancelMode_Title">
        <source>CancelMode_Title</source>
        <translation>Subwoofer Cancel Mode EQ</translation>
    </message>
    <message id="CancelMode_Intro">
        <source>CancelMode_Intro</source>
        <translation>Choose the main subwoofer and the subwoofer that works in cancel mode with it, give the distance between them and add the two.</translation>
    </message>
    <message id="CancelMode_Main">
        <source>CancelMode_Main</source>
        <translation>Main subwoofer:</translation>
    </message>
    <message id="CancelMode_Main_Name">
        <source>CancelMode_Main_Name</source>
        <translation>Main subwoofer</translation>
    </message>
    <message id="CancelMode_Cancel">
        <source>CancelMode_Cancel</source>
        <translation>Cancel-mode subwoofer:</translation>
    </message>
    <message id="CancelMode_Cancel_Name">
        <source>CancelMode_Cancel_Name</source>
        <translation>Cancel-mode subwoofer</translation>
    </message>
    <message id="CancelMode_Distance">
        <source>CancelMode_Distance</source>
        <translation>Distance between them:</translation>
    </message>
    <message id="CancelMode_Distance_Name">
        <source>CancelMode_Distance_Name</source>
        <translation>Distance between the subwoofers</translation>
    </message>
    <message id="CancelMode_Unit_Name">
        <source>CancelMode_Unit_Name</source>
        <translation>Distance unit</translation>
    </message>
    <message id="CancelMode_Metres">
        <source>CancelMode_Metres</source>
        <translation>metres</translation>
    </message>
    <message id="CancelMode_Inches">
        <source>CancelMode_Inches</source>
        <translation>inches</translation>
    </message>
    <message id="CancelMode_Add">
        <source>CancelMode_Add</source>
        <translation>Add</translation>
    </message>
    <message id="CancelMode_CancelButton">
        <source>CancelMode_CancelButton</source>
        <translation>Cancel</translation>
    </message>
    <message id="CancelMode_OK">
        <source>CancelMode_OK</source>
        <translation>OK</translation>
    </message>
    <message id="CancelMode_Chosen_Main">
        <source>CancelMode_Chosen_Main</source>
        <translation>Main subwoofer:</translation>
    </message>
    <message id="CancelMode_Chosen_Cancel">
        <source>CancelMode_Chosen_Cancel</source>
        <translation>Cancel-mode subwoofer:</translation>
    </message>
    <message id="Subwoofer Cancel Mode EQ&apos;s">
        <source>Subwoofer Cancel Mode EQ&apos;s</source>
        <translation>Subwoofer cancel-mode EQs</translation>
    </message>
    <message id="Optimizing Subwoofer Cancel Mode EQ&apos;s.">
        <source>Optimizing Subwoofer Cancel Mode EQ&apos;s.</source>
        <translation>Optimising the subwoofer cancel-mode EQs.</translation>
    </message>
    <!-- Acoustic settings wizard -->
    <message id="AcousticWizard_Quit_Text">
        <source>AcousticWizard_Quit_Text</source>
        <translation>Leave the acoustic settings wizard?

OK ends the wizard without saving and loads the setup file as last saved into the loudspeakers again. Cancel goes back to the wizard.</translation>
    </message>
    <!-- Loudspeaker memory and the room-response button -->
    <message id="StoreAcousticToSpeaker">
        <source>StoreAcousticToSpeaker</source>
        <translation>The settings of the loudspeaker being edited will be stored in its own memory, where it keeps them when switched off. Click OK to store them.</translation>
    </message>
    <message id="StoreAllAcousticToSpeakers">
        <source>StoreAllAcousticToSpeakers</source>
        <translation>The acoustic settings of every loudspeaker online will be stored in its own memory. Click OK to store them.</translation>
    </message>
    <message id="StoreAllAcousticToSpeakers2">
        <source>StoreAllAcousticToSpeakers2</source>
        <translation>None of the loudspeakers online belongs to this setup. Their memories will still get the settings this setup holds for them. Click OK to store them anyway.</translation>
    </message>
    <message id="ReadStoredSetting">
        <source>ReadStoredSetting</source>
        <translation>The settings stored in the loudspeaker's memory will be read into this window. Settings not yet applied are replaced. Click OK to read them.</translation>
    </message>
    <message id="StoreAcousticToSpeakers2">
        <source>StoreAcousticToSpeakers2</source>
        <translation>The settings are stored in the loudspeaker's memory.</translation>
    </message>
    <message id="StoreAllAcousticToSpeakers3">
        <source>StoreAllAcousticToSpeakers3</source>
        <translation>The settings are stored in the memory of every loudspeaker online.</translation>
    </message>
    <message id="CurrentSpeakerHasOFFState">
        <source>CurrentSpeakerHasOFFState</source>
        <translation>The settings could not be stored: the loudspeaker did not answer, or its switch that allows stored settings is off. Turn that switch on and store again.</translation>
    </message>
    <message id="StoredDipHasOFFSpeakers">
        <source>StoredDipHasOFFSpeakers</source>
        <translation>Not every loudspeaker could store its settings: on one or more the switch that allows stored settings is off, or they did not answer. Turn those switches on and store again.</translation>
    </message>
    <message id="Menu_StoreSettings">
        <source>Menu_StoreSettings</source>
        <translation>Store Settings in Loudspeaker</translation>
    </message>
    <message id="Menu_StoreAllSettings">
        <source>Menu_StoreAllSettings</source>
        <translation>Store All Settings in Loudspeakers</translation>
    </message>
    <message id="Menu_StoreAllSettingsLevel">
        <source>Menu_StoreAllSettingsLevel</source>
        <translation>Store All Settings with Current Level</translation>
    </message>
    <message id="Menu_ReadStoredSettings">
        <source>Menu_ReadStoredSettings</source>
        <translation>Read Stored Settings from Loudspeaker</translation>
    </message>
    <message id="RoomResponseButton">
        <source>RoomResponseButton</source>
        <translation>Room Response...</translation>
    </message>
    <!-- Setup wizard: the group page, the save of a new setup and its password window -->
    <message id="SavePasswordFailWarning">
        <source>SavePasswordFailWarning</source>
        <translation>That is not the password of the setup file you chose, so the file was not replaced. Save again with its password, or choose another name.</translation>
    </message>
    <message id="WizardPassword_Title">
        <source>WizardPassword_Title</source>
        <translation>Protected setup file</translation>
    </message>
    <message id="WizardPassword_Prompt">
        <source>WizardPassword_Prompt</source>
        <translation>The file you chose holds a setup protected by a password. Enter that password to save the new setup in its place.</translation>
    </message>
    <message id="WizardPassword_Field_Name">
        <source>WizardPassword_Field_Name</source>
        <translation>Password of the setup file</translation>
    </message>
    <message id="WizardPassword_Cancel">
        <source>WizardPassword_Cancel</source>
        <translation>Don&apos;t Save</translation>
    </message>
    <message id="WizardPassword_OK">
        <source>WizardPassword_OK</source>
        <translation>Save</translation>
    </message>
    <message id="GroupDefinationBackWarning">
        <source>GroupDefinationBackWarning</source>
        <translation>Go back to the list of channels and loudspeakers? The groups defined on this page are dropped; they start again from one group when you come back.</translation>
    </message>
    <message id="Wizard_Group_Heading">
        <source>Wizard_Group_Heading</source>
        <translation>Groups</translation>
    </message>
    <message id="Wizard_Group_Text">
        <source>Wizard_Group_Text</source>
        <translation>A group chooses which loudspeakers play each channel. Click a loudspeaker to take it out of the group for that channel or to put it back; click a channel to change all of its loudspeakers. Add Group makes another group with every loudspeaker in it.</translation>
    </message>
    <message id="Wizard_Group_Add">
        <source>Wizard_Group_Add</source>
        <translation>Add Group</translation>
    </message>
    <message id="Wizard_Group_Finish">
        <source>Wizard_Group_Finish</source>
        <translation>Finish</translation>
    </message>
    <!-- The channel-order window, the rapid setup wizard and the names of its presets. -->
    <message id="ChannelOrder_Title">
        <source>ChannelOrder_Title</source>
        <translation>Vartelo Kovanti - Channel Order</translation>
    </message>
    <message id="ChannelOrder_Text">
        <source>ChannelOrder_Text</source>
        <translation>Drag a channel to the place where it should stand. The main window, the group pages and the reports list the channels in this order.</translation>
    </message>
    <message id="ChannelOrder_Table_Name">
        <source>ChannelOrder_Table_Name</source>
        <translation>Channel order</translation>
    </message>
    <message id="ChannelOrder_Column_Index">
        <source>ChannelOrder_Column_Index</source>
        <translation>Position</translation>
    </message>
    <message id="ChannelOrder_Column_Channel">
        <source>ChannelOrder_Column_Channel</source>
        <translation>Channel</translation>
    </message>
    <message id="ChannelName1">
        <source>ChannelName1</source>
        <translation>Front Left</translation>
    </message>
    <message id="ChannelName2">
        <source>ChannelName2</source>
        <translation>Front Right</translation>
    </message>
    <message id="ChannelName3">
        <source>ChannelName3</source>
        <translation>Centre</translation>
    </message>
    <message id="ChannelName4">
        <source>ChannelName4</source>
        <translation>Surround Left</translation>
    </message>
    <message id="ChannelName5">
        <source>ChannelName5</source>
        <translation>Surround Right</translation>
    </message>
    <message id="ChannelName6">
        <source>ChannelName6</source>
        <translation>Back Centre</translation>
    </message>
    <message id="ChannelName7">
        <source>ChannelName7</source>
        <translation>Back Left</translation>
    </message>
    <message id="ChannelName8">
        <source>ChannelName8</source>
        <translation>Back Right</translation>
    </message>
    <message id="ChannelName9">
        <source>ChannelName9</source>
        <translation>LFE</translation>
    </message>
    <message id="ChannelName10">
        <source>ChannelName10</source>
        <translation>Left</translation>
    </message>
    <message id="ChannelName11">
        <source>ChannelName11</source>
        <translation>Right</translation>
    </message>
    <message id="ChannelName12">
        <source>ChannelName12</source>
        <translation>Wide Left</translation>
    </message>
    <message id="ChannelName13">
        <source>ChannelName13</source>
        <translation>Wide Right</translation>
    </message>
    <message id="ChannelName14">
        <source>ChannelName14</source>
        <translation>Height Left</translation>
    </message>
    <message id="ChannelName15">
        <source>ChannelName15</source>
        <translation>Height Right</translation>
    </message>
    <message id="ChannelName16">
        <source>ChannelName16</source>
        <translation>Top Centre</translation>
    </message>
    <message id="ChannelName17">
        <source>ChannelName17</source>
        <translation>Auxiliary 1</translation>
    </message>
    <message id="ChannelName18">
        <source>ChannelName18</source>
        <translation>Auxiliary 2</translation>
    </message>
    <message id="ChannelName19">
        <source>ChannelName19</source>
        <translation>Auxiliary 3</translation>
    </message>
    <message id="ChannelName20">
        <source>ChannelName20</source>
        <translation>Auxiliary 4</translation>
    </message>
    <message id="GroupName1">
        <source>GroupName1</source>
        <translation>Stereo</translation>
    </message>
    <message id="GroupName2">
        <source>GroupName2</source>
        <translation>Left Monitor</translation>
    </message>
    <message id="GroupName3">
        <source>GroupName3</source>
        <translation>Right Monitor</translation>
    </message>
    <message id="GroupName4">
        <source>GroupName4</source>
        <translation>All Channels</translation>
    </message>
    <message id="GroupName5">
        <source>GroupName5</source>
        <translation>Front Channels</translation>
    </message>
    <message id="GroupName6">
        <source>GroupName6</source>
        <translation>Surround Channels</translation>
    </message>
    <message id="GroupName7">
        <source>GroupName7</source>
        <translation>Back Channels</translation>
    </message>
    <message id="GroupName8">
        <source>GroupName8</source>
        <translation>Height Channels</translation>
    </message>
    <message id="GroupName9">
        <source>GroupName9</source>
        <translation>Centre and LFE</translation>
    </message>
    <message id="GroupName10">
        <source>GroupName10</source>
        <translation>Near Field</translation>
    </message>
    <message id="GroupName11">
        <source>GroupName11</source>
        <translation>Far Field</translation>
    </message>
    <message id="GroupName12">
        <source>GroupName12</source>
        <translation>Mix Room</translation>
    </message>
    <message id="GroupName13">
        <source>GroupName13</source>
        <translation>Recording Room</translation>
    </message>
    <message id="GroupName14">
        <source>GroupName14</source>
        <translation>Booth</translation>
    </message>
    <message id="GroupName15">
        <source>GroupName15</source>
        <translation>Headroom Check</translation>
    </message>
    <message id="GroupName16">
        <source>GroupName16</source>
        <translation>Listening Test</translation>
    </message>
    <message id="GroupName17">
        <source>GroupName17</source>
        <translation>Reference</translation>
    </message>
    <message id="GroupName18">
        <source>GroupName18</source>
        <translation>Extra Group 18</translation>
    </message>
    <message id="GroupName19">
        <source>GroupName19</source>
        <translation>Extra Group 19</translation>
    </message>
    <message id="GroupName20">
        <source>GroupName20</source>
        <translation>Extra Group 20</translation>
    </message>
    <message id="Rapid_Preset_0">
        <source>Rapid_Preset_0</source>
        <translation>Analog stereo: 2 monitors</translation>
    </message>
    <message id="Rapid_Preset_1">
        <source>Rapid_Preset_1</source>
        <translation>Analog 5.0: 5 monitors</translation>
    </message>
    <message id="Rapid_Preset_2">
        <source>Rapid_Preset_2</source>
        <translation>Digital stereo, two channels per cable: 2 monitors</translation>
    </message>
    <message id="Rapid_Preset_3">
        <source>Rapid_Preset_3</source>
        <translation>Digital 2.1, two channels per cable: 2 monitors, 1 subwoofer</translation>
    </message>
    <message id="Rapid_Preset_4">
        <source>Rapid_Preset_4</source>
        <translation>Digital 5.0, two channels per cable: 5 monitors</translation>
    </message>
    <message id="Rapid_Preset_5">
        <source>Rapid_Preset_5</source>
        <translation>Digital 5.1, two channels per cable: 5 monitors, 1 subwoofer</translation>
    </message>
    <message id="Rapid_Preset_6">
        <source>Rapid_Preset_6</source>
        <translation>Digital 6.1, two channels per cable: 6 monitors, 1 subwoofer</translation>
    </message>
    <message id="Rapid_Preset_7">
        <source>Rapid_Preset_7</source>
        <translation>Digital 7.1, two channels per cable: 7 monitors, 1 subwoofer</translation>
    </message>
    <message id="Rapid_Preset_8">
        <source>Rapid_Preset_8</source>
        <translation>Digital 5.1 on four cables, two channels per cable: 5 monitors, 1 subwoofer</translation>
    </message>
    <message id="Rapid_Preset_9">
        <source>Rapid_Preset_9</source>
        <translation>Digital 7.1 with wide pair, two channels per cable: 7 monitors, 1 subwoofer</translation>
    </message>
    <message id="Rapid_Preset_10">
        <source>Rapid_Preset_10</source>
        <translation>Digital stereo, one channel per cable: 2 monitors</translation>
    </message>
    <message id="Rapid_Preset_11">
        <source>Rapid_Preset_11</source>
        <translation>Digital 2.1, one channel per cable: 2 monitors, 1 subwoofer</translation>
    </message>
    <message id="Rapid_Preset_12">
        <source>Rapid_Preset_12</source>
        <translation>Digital 5.0, one channel per cable: 5 monitors</translation>
    </message>
    <message id="Rapid_Preset_13">
        <source>Rapid_Preset_13</source>
        <translation>Digital 5.1, one channel per cable: 5 monitors, 1 subwoofer</translation>
    </message>
    <message id="Rapid_Window_Title">
        <source>Rapid_Window_Title</source>
        <translation>Vartelo Kovanti - Rapid Setup Wizard</translation>
    </message>
    <message id="Rapid_Preset_Heading">
        <source>Rapid_Preset_Heading</source>
        <translation>Choose the cabling of your system</translation>
    </message>
    <message id="Rapid_Preset_Text">
        <source>Rapid_Preset_Text</source>
        <translation>Each preset is a usual studio layout: its signal, its cables and the loudspeakers it needs. The wizard checks that the monitors and subwoofers online fit the preset, then asks you to mark each monitor.</translation>
    </message>
    <message id="Rapid_Preset_Label">
        <source>Rapid_Preset_Label</source>
        <translation>Cabling preset:</translation>
    </message>
    <message id="Rapid_Preset_List">
        <source>Rapid_Preset_List</source>
        <translation>Cabling preset</translation>
    </message>
    <message id="RapidPresetWarning">
        <source>RapidPresetWarning</source>
        <translation>The loudspeakers online do not fit this preset. Choose another preset, or connect the monitors and subwoofers it needs and press Next again.</translation>
    </message>
    <message id="Rapid_Marking_Preset">
        <source>Rapid_Marking_Preset</source>
        <translation>Chosen preset</translation>
    </message>
    <message id="Rapid_Marking_Text">
        <source>Rapid_Marking_Text</source>
        <translation>The loudspeaker below plays its identification sound. Choose the channel it stands for and press Next; Play Again repeats the sound.</translation>
    </message>
    <message id="Rapid_Marking_Speaker_Label">
        <source>Rapid_Marking_Speaker_Label</source>
        <translation>Loudspeaker:</translation>
    </message>
    <message id="Rapid_Marking_Speaker">
        <source>Rapid_Marking_Speaker</source>
        <translation>Loudspeaker being marked</translation>
    </message>
    <message id="Rapid_Marking_Test">
        <source>Rapid_Marking_Test</source>
        <translation>Play Again</translation>
    </message>
    <message id="Rapid_Marking_Table">
        <source>Rapid_Marking_Table</source>
        <translation>Free channels</translation>
    </message>
    <message id="Rapid_Marking_Unassigned">
        <source>Rapid_Marking_Unassigned</source>
        <translation>No channel was left for %1: it stays without a channel in this setup.</translation>
    </message>
    <message id="Rapid_Summary_Heading">
        <source>Rapid_Summary_Heading</source>
        <translation>Channels and loudspeakers</translation>
    </message>
    <message id="Rapid_Summary_Text">
        <source>Rapid_Summary_Text</source>
        <translation>Each channel of the preset with the loudspeakers that play it. Back returns to the last monitor to change its channel.</translation>
    </message>
    <message id="Rapid_Summary_Table">
        <source>Rapid_Summary_Table</source>
        <translation>Channels and their loudspeakers</translation>
    </message>
    <message id="Rapid_Summary_Save">
        <source>Rapid_Summary_Save</source>
        <translation>Save…</translation>
    </message>
</context>
</TS>
