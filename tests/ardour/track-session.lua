-- Run by ardour7-lua (Ardour's engine without its window) from the by-hand
-- checks of Ardour's window (ardour-gui.sh):
--
--   ardour7-lua track-session.lua SESSION_DIR SESSION_NAME MODULE
--
-- Makes a new session with the Dummy backend ("Silence", 48 kHz, the engine
-- state the GUI is then given): one stereo track "Track" with Quillmarsh
-- first in its processor box (where "New Plugin" puts it, default settings),
-- and saves it. Checks that Ardour's VST3 scan found Quillmarsh at MODULE (the
-- bundle under test). Prints "@@ param INDEX NAME" for each parameter.
local dir, name, module = arg[1], arg[2], arg[3]
assert(dir and name and module, "usage: ardour7-lua track-session.lua SESSION_DIR SESSION_NAME MODULE")

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if backend:isnil() then error("Ardour has no Dummy backend") end
backend:set_device_name("Silence")

local session = create_session(dir, name, 48000)
if not session then error("could not create the session " .. dir) end
-- (The plug-in list is read once a session exists: before, ardour7-lua crashes.)
local found = {}
for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.type == ARDOUR.PluginType.VST3 and info.name == "Quillmarsh" then
        found[#found + 1] = info.path
    end
end
if #found ~= 1 or found[1] ~= module then
    error("Ardour's VST3 scan found Quillmarsh at: " .. table.concat(found, ", ") .. " (want " .. module .. ")")
end

local track = session:new_audio_track(2, 2, nil, 1, "Track", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true):front()
if track:isnil() then error("could not create the track") end
local proc = ARDOUR.LuaAPI.new_plugin(session, "Quillmarsh", ARDOUR.PluginType.VST3, "")
if proc:isnil() then error("could not instantiate Quillmarsh") end
track:add_processor_by_index(proc, 0, nil, true)
local plugin = proc:to_insert():plugin(0)
for i = 0, plugin:parameter_count() - 1 do
    print("@@ param " .. i .. " " .. plugin:parameter_label(i))
end
session:save_state("", false, false, false, false, false)
print("@@ saved")
