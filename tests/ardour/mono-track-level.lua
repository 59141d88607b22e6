-- Ardour session work for mono-track-level.sh, run by ardour7-lua (Ardour's
-- engine without its window) with the Dummy backend as the audio device. One
-- step per run:
--
--   record SESSION_DIR SECONDS MODULE
--       A new session as a new user gets it: a mono and a stereo track with
--       strict I/O (the add-track dialog's default), both fed by the backend's
--       1 kHz test tone, a take of SECONDS recorded on both. Beside them, a
--       stereo track per track, "mono-out" and "stereo-out", whose inputs take
--       that track's outputs: recording them records what the track puts out.
--       Checks first that Ardour's scan found Quillmarsh at MODULE, and
--       ZaMaximX2.
--   insert SESSION_DIR PLUGIN
--       Puts PLUGIN on the mono and the stereo track where "New Plugin" puts
--       it (first in the processor box, pre-fader, default settings) and saves
--       the session.
--   capture SESSION_DIR [PLUGIN]
--       With PLUGIN, first puts it on both tracks as insert does. Plays the
--       takes while recording both tracks' outputs, and reads each track's own
--       meter meanwhile. The session is not saved.
--
-- Renders are not used: Ardour 7.3 corrupts its heap in a render now and then
-- (with or without plug-ins, in ardour7-export too), while playing and
-- recording are sound.
--
-- Lines starting with "@@" are for the shell script:
--   @@ take TRACK FILE...                 (the recorded input, one file a channel)
--   @@ plugin TRACK NAME INPUTS OUTPUTS   (each plug-in on the track)
--   @@ meter TRACK PEAK_DB                (the track meter's highest peak, playing)
--   @@ output TRACK FILE...               (the track's recorded output)
-- Anything that stops the step raises an error (exit status 1).

local step = arg[1]
local session_dir = arg[2]
local usage = "usage: ardour7-lua mono-track-level.lua record SESSION_DIR SECONDS MODULE"
    .. " | insert SESSION_DIR PLUGIN | capture SESSION_DIR [PLUGIN]"
assert(step and session_dir, usage)

-- The session folder's name is the session's name: copies of it keep the name.
local session_name = session_dir:match("([^/]+)/*$")
-- The Dummy backend's "Sine Wave 1K, 1/3 Oct" puts sines a third of an octave
-- apart on its capture ports, 1 kHz on the fifth.
local tone_device = "Sine Wave 1K, 1/3 Oct"
local tone_port = "system:capture_5"
local measured = { "mono", "stereo" }
local no_group = PBD.GroupControlDisposition.NoGroup
local from_ui = ARDOUR.TransportRequestSource.TRS_UI

local function report(...)
    print("@@ " .. table.concat({ ... }, " "))
end

local function wait_until(what, condition)
    for _ = 1, 100 do
        if condition() then return end
        ARDOUR.LuaAPI.usleep(100000)
    end
    error("timed out waiting until " .. what)
end

local function start_engine()
    local backend = AudioEngine:set_backend("None (Dummy)", "", "")
    if backend:isnil() then error("Ardour has no Dummy backend") end
    backend:set_device_name(tone_device)
end

local function open_session()
    start_engine()
    local session = load_session(session_dir, session_name)
    if not session then error("could not open the session " .. session_dir) end
    return session
end

local function track_named(session, name)
    local route = session:route_by_name(name)
    if route:isnil() then error("the session has no " .. name .. " track") end
    return route:to_track()
end

-- The one plug-in of that name Ardour's scan found; for ours it must be the
-- bundle under test, not one installed elsewhere on the machine.
local function check_scanned(name, module)
    local found = {}
    for info in ARDOUR.LuaAPI.list_plugins():iter() do
        if info.type == ARDOUR.PluginType.VST3 and info.name == name then
            found[#found + 1] = info.path
        end
    end
    if #found ~= 1 then
        error(string.format("Ardour's VST3 scan found %d plug-ins named %s (%s)",
            #found, name, table.concat(found, ", ")))
    end
    if module and found[1] ~= module then
        error(string.format("Ardour found %s at %s, not the bundle under test (%s)", name, found[1], module))
    end
end

-- A track with strict I/O, each input connected to the port of that number in
-- sources (the last one for the rest), its outputs auto-connected to the
-- master bus. Inputs are not auto-connected: that would add the backend's
-- first capture ports, another tone, in the background.
local function new_track(session, inputs, name, sources)
    local track = session:new_audio_track(inputs, 2, nil, 1, name,
        ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front()
    if track:isnil() then error("could not create the " .. name .. " track") end
    track:set_strict_io(true)
    for channel = 0, inputs - 1 do
        track:input():audio(channel):connect(sources[math.min(channel + 1, #sources)])
    end
    local master = session:master_out():input()
    wait_until("the " .. name .. " track's outputs reach the master bus", function()
        return track:output():audio(0):connected_to(master:audio(0):name())
            and track:output():audio(1):connected_to(master:audio(1):name())
    end)
    return track
end

local function region_of(track)
    if track:playlist():n_regions() ~= 1 then error("not one region on the " .. track:name() .. " track") end
    for region in track:playlist():region_list():iter() do return region end
end

local function region_files(track)
    local region, files = region_of(track), {}
    for channel = 0, track:n_inputs():n_audio() - 1 do
        files[#files + 1] = region:source(channel):to_filesource():path()
    end
    return table.concat(files, " ")
end

-- The highest peak the track's meter has shown since its last reset. The meter
-- sits after the fader, before the panner: it reads the track's own channels.
local function meter_peak(track)
    local peak = -math.huge
    for channel = 0, track:n_inputs():n_audio() - 1 do
        peak = math.max(peak, track:peak_meter():meter_level(channel, ARDOUR.MeterType.MeterMaxPeak))
    end
    return peak
end

local function position_of(track, processor)
    for i = 0, 64 do
        local candidate = track:nth_processor(i)
        if candidate:isnil() then break end
        if candidate:sameinstance(processor) then return i end
    end
    error(processor:display_name() .. " is not on the " .. track:name() .. " track")
end

-- Records on the armed tracks for the given seconds from the session's start;
-- the meters of the metered tracks count from 0.2 s in.
local function record_pass(session, armed, seconds, metered)
    session:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop, from_ui)
    wait_until("the transport is at the start", function() return session:transport_sample() == 0 end)
    for _, track in ipairs(armed) do track:rec_enable_control():set_value(1, no_group) end
    session:maybe_enable_record(false)
    session:request_roll(from_ui)
    wait_until("the transport records", function() return session:actively_recording() end)
    ARDOUR.LuaAPI.usleep(200000)
    for _, track in ipairs(metered) do track:peak_meter():reset_max() end
    ARDOUR.LuaAPI.usleep(math.floor((seconds - 0.2) * 1000000))
    local peaks = {}
    for i, track in ipairs(metered) do peaks[i] = meter_peak(track) end
    session:request_stop(false, false, from_ui)
    wait_until("the transport stops", function() return session:transport_stopped() end)
    session:disable_record(false, false)
    for _, track in ipairs(armed) do track:rec_enable_control():set_value(0, no_group) end
    -- An armed track meters its input; disarmed, its meter goes back after
    -- the fader in the next process cycles.
    if not ARDOUR.LuaAPI.wait_for_process_callback(4, 2000) then error("the engine does not process") end
    for _, track in ipairs(armed) do region_of(track) end
    return peaks
end

local function insert_on_both(session, plugin_name)
    for _, name in ipairs(measured) do
        local plugin = ARDOUR.LuaAPI.new_plugin(session, plugin_name, ARDOUR.PluginType.VST3, "")
        if plugin:isnil() then error("Ardour could not instantiate " .. plugin_name) end
        if track_named(session, name):add_processor_by_index(plugin, 0, nil, true) ~= 0 then
            error("Ardour refused " .. plugin_name .. " on the " .. name .. " track")
        end
    end
end

local function save(session)
    if session:save_state("", false, false, false, false, false) ~= 0 then error("could not save the session") end
end

local steps = {}

function steps.record(seconds, module)
    seconds = tonumber(seconds)
    assert(seconds and module, usage)
    start_engine()
    local session = create_session(session_dir, session_name, 48000)
    if not session then error("could not create the session " .. session_dir) end
    check_scanned("Quillmarsh", module)
    check_scanned("ZaMaximX2", nil)
    local mono = new_track(session, 1, "mono", { tone_port })
    local stereo = new_track(session, 2, "stereo", { tone_port })
    for _, track in ipairs({ mono, stereo }) do
        new_track(session, 2, track:name() .. "-out",
            { track:output():audio(0):name(), track:output():audio(1):name() })
    end
    record_pass(session, { mono, stereo }, seconds, {})
    for _, track in ipairs({ mono, stereo }) do report("take", track:name(), region_files(track)) end
    save(session)
end

function steps.insert(plugin_name)
    assert(plugin_name, usage)
    local session = open_session()
    insert_on_both(session, plugin_name)
    save(session)
end

function steps.capture(plugin_name)
    local session = open_session()
    if plugin_name then insert_on_both(session, plugin_name) end
    local tracks, outputs = {}, {}
    for i, name in ipairs(measured) do
        tracks[i] = track_named(session, name)
        outputs[i] = track_named(session, name .. "-out")
        if position_of(tracks[i], tracks[i]:peak_meter()) < position_of(tracks[i], tracks[i]:amp()) then
            error("the " .. name .. " track's meter is not after its fader")
        end
        for p = 0, 64 do
            local plugin = tracks[i]:nth_plugin(p)
            if plugin:isnil() then break end
            report("plugin", name, plugin:display_name(),
                plugin:input_streams():n_audio(), plugin:output_streams():n_audio())
        end
    end
    local take = region_of(tracks[1])
    local seconds = take:length():samples() / session:nominal_sample_rate() - 0.1
    local peaks = record_pass(session, outputs, seconds, tracks)
    for i, name in ipairs(measured) do
        report("meter", name, string.format("%.2f", peaks[i]))
        report("output", name, region_files(outputs[i]))
    end
end

local run = steps[step]
if not run then error(usage) end
run(table.unpack(arg, 3))
close_session()
