// Binding the engine plug-in: dlopen of the engine bundle's file, then every slot of the binding
// table (CEngineAPI.h) looked up by its entry point's C name. A name the plug-in lacks leaves its
// slot empty and the look-ups go on. Binding is tried once per process; the plug-in is never
// unloaded.
#pragma once

#include "CEngineAPI.h"

#include <string>

enum class EngineLoad {
    Loaded, // the plug-in is loaded and at least one entry point was found
    AlreadyTried, // a binding was tried before (successful or not): nothing was looked up again
    NoFile, // no file at the path (or the program's own folder could not be found)
    NotAPlugIn, // the file exists but does not load, or exports none of the entry points
};

// Binds the engine once. With no path: ../lib/kvt/PlugIns/KVTEnginePlugin.bundle/KVTEnginePlugin.so
// beside the program's own file (/proc/self/exe). Call it on the GUI thread before any engine call.
EngineLoad LoadEngine(const std::string& path = {});
// Why the first binding did not give Loaded (empty after Loaded).
std::string LoadEngineError();
// The outcome of the first binding; AlreadyTried before any.
EngineLoad FirstEngineLoad();
// The default path of the engine file for this program.
std::string DefaultEnginePath();

// KVT_HID_PLUGIN, when set, must give the HID plug-in's absolute path: the engine refuses any
// other (it writes the line on standard error itself and starts without a device link, which the
// start sequence then treats as no interface). False when it is set and not absolute.
bool HidPluginOverrideAcceptable();
