-- Run inside Ardour's GUI, in its Scripting window (Window > Scripting), by
-- hidden-drag-touch.sh, which types there once:
--   local f=io.open("HERE/hidden-drag-touch-probe.lua") load(f:read("a"))("WORK") f:close()
-- and presses Run for each probe. (The window's interpreter has no dofile.)
--
-- Reads the probe's label from WORK/label and appends one line to
-- WORK/results.txt:
--   LABEL thr_norm=N thr_db=D touching=B auto_state=S bypass=N insert_active=B rolling=B
-- thr_norm, bypass: the parameters' normalized values as Ardour holds them
-- (VST3); thr_db = -60 + 60 * thr_norm (Quillmarsh's threshold: -60..0 dB,
-- linear; its editor shows -15.0 dB at 0.75, -7.8 at 0.87, 0.0 at 1.0).
-- touching: the threshold's automation list's touching() (ARDOUR's touch
-- state, set by a plug-in's begin-gesture in Touch/Latch mode, cleared by its
-- end-gesture); auto_state: 0 Off, 1 Manual, 2 Touch, ... (ARDOUR.AutoState).
-- With label "setup" it first sets the threshold's automation to Touch.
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
    assert(index.Threshold and index.Bypass, "no Threshold/Bypass parameter")
    local function control(i)
        local ac = insert:to_automatable():automation_control(
            Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, i), false)
        assert(not ac:isnil(), "no automation control for parameter " .. i)
        return ac
    end
    local thr, byp = control(index.Threshold), control(index.Bypass)
    if label == "setup" then thr:set_automation_state(ARDOUR.AutoState.Touch) end
    local t = thr:get_value()
    line = string.format("%s thr_norm=%.4f thr_db=%.2f touching=%s auto_state=%d bypass=%.4f insert_active=%s rolling=%s",
        label, t, -60 + 60 * t, tostring(thr:alist():touching()), thr:automation_state(),
        byp:get_value(), tostring(insert:enabled()), tostring(Session:transport_rolling()))
end)
if not ok then line = label .. " error=" .. tostring(err):gsub("%s+", "_") end
local out = io.open(work .. "/results.txt", "a")
out:write(line .. "\n")
out:close()
print(line)
