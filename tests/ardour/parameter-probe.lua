-- Run inside Ardour's GUI, in its Scripting window (Window > Scripting), by
-- the by-hand checks of Ardour's window (ardour-gui.sh), which type there once:
--   local f=io.open("HERE/parameter-probe.lua") load(f:read("a"))("WORK") f:close()
-- and press Run for each probe. (The window's interpreter has no dofile.)
--
-- Reads the probe's label from WORK/label and the parameters to read from
-- WORK/params, one a line: "KEY MODE LABEL", KEY a short name for the
-- results, MODE "touch" (its automation goes to Touch on "setup") or "-",
-- LABEL the parameter's name in Ardour ("Band High Limit"). Appends one line
-- to WORK/results.txt:
--   LABEL KEY_norm=N KEY_touching=B KEY_state=S KEY_events=E ... insert_active=B rolling=B
-- KEY_norm: the parameter's normalized value as Ardour holds it (VST3);
-- KEY_touching: its automation list's touching() (ARDOUR's touch state, set by
-- a plug-in's begin-gesture in Touch/Latch mode, cleared by its end-gesture);
-- KEY_state: its automation mode, 0 Off, 1 Manual, 2 Touch, ...
-- (ARDOUR.AutoState); KEY_events: the points on its automation lane;
-- insert_active: Quillmarsh's insert is active (not bypassed by Ardour);
-- rolling: the transport rolls.
-- Labels that act before reading: "setup" puts the parameters of MODE touch
-- into Touch mode; "roll" starts the transport.
local work = ...
local function slurp(path)
    local f = io.open(path)
    if not f then return "" end
    local s = f:read("a")
    f:close()
    return s
end
local label = slurp(work .. "/label"):gsub("%s+$", "")
local line
local ok, err = pcall(function()
    local route = Session:route_by_name("Track")
    assert(not route:isnil(), "no route named Track")
    local insert
    for i = 0, 16 do
        local proc = route:nth_plugin(i)
        if proc:isnil() then break end
        if proc:display_name() == "Quillmarsh" then insert = proc:to_insert() break end
    end
    assert(insert, "no Quillmarsh on Track")
    local plugin = insert:plugin(0)
    local index = {}
    for i = 0, plugin:parameter_count() - 1 do index[plugin:parameter_label(i)] = i end
    if label == "roll" then Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI) end
    local fields = {}
    for key, mode, name in slurp(work .. "/params"):gmatch("(%S+) (%S+) ([^\n]+)") do
        assert(index[name], "no parameter " .. name)
        local ac = insert:to_automatable():automation_control(
            Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, index[name]), false)
        assert(not ac:isnil(), "no automation control for " .. name)
        if label == "setup" and mode == "touch" then ac:set_automation_state(ARDOUR.AutoState.Touch) end
        fields[#fields + 1] = string.format("%s_norm=%.4f %s_touching=%s %s_state=%d %s_events=%d",
            key, ac:get_value(), key, tostring(ac:alist():touching()), key, ac:automation_state(),
            key, ac:alist():size())
    end
    line = string.format("%s %s insert_active=%s rolling=%s", label, table.concat(fields, " "),
        tostring(insert:enabled()), tostring(Session:transport_rolling()))
end)
if not ok then line = label .. " error=" .. tostring(err):gsub("%s+", "_") end
local out = io.open(work .. "/results.txt", "a")
out:write(line .. "\n")
out:close()
print(line)
