ardour {
	["type"]    = "EditorHook",
	name        = "Quillmarsh parameter trace",
	description = "Every 100 ms (LuaTimerDS) appends the touch state and value of the Quillmarsh parameters named in @WORK@/params to @WORK@/trace.txt, when they or the phase in @WORK@/phase changed",
}
-- Installed by the by-hand checks of Ardour's window (ardour-gui.sh, which
-- replaces @WORK@ with its work folder) as an Action Hook in the private
-- config's ui_scripts (see make-action-hook.lua). @WORK@/params is read as
-- parameter-probe.lua reads it; each line of the trace reads
--   tick=N phase=PHASE rolling=B KEY=NORM KEY_touching=B ...

function signals ()
	return LuaSignal.Set():add ({[LuaSignal.LuaTimerDS] = true})
end

function factory ()
	return function (signal, ref, ...)
		TRACE_TICK = (TRACE_TICK or 0) + 1
		local function slurp (path)
			local f = io.open (path)
			if not f then return "" end
			local s = f:read ("a")
			f:close ()
			return s
		end
		local phase = slurp ("@WORK@/phase"):gsub ("%s+$", "")
		if phase == "" then phase = "-" end
		local ok, state = pcall (function ()
			local route = Session:route_by_name ("Track")
			if route:isnil () then return "no-route" end
			for i = 0, 16 do
				local proc = route:nth_plugin (i)
				if proc:isnil () then break end
				if proc:display_name () == "Quillmarsh" then
					local insert = proc:to_insert ()
					local plugin = insert:plugin (0)
					local index = {}
					for p = 0, plugin:parameter_count () - 1 do index[plugin:parameter_label (p)] = p end
					local fields = { "rolling=" .. tostring (Session:transport_rolling ()) }
					for key, _, name in slurp ("@WORK@/params"):gmatch ("(%S+) (%S+) ([^\n]+)") do
						if not index[name] then return "no-" .. key end
						local ac = insert:to_automatable ():automation_control (
							Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, index[name]), false)
						fields[#fields + 1] = string.format ("%s=%.4f %s_touching=%s", key, ac:get_value (), key,
							tostring (ac:alist ():touching ()))
					end
					return table.concat (fields, " ")
				end
			end
			return "no-plugin"
		end)
		if not ok then state = "error=" .. tostring (state):gsub ("%s+", "_") end
		local line = "phase=" .. phase .. " " .. state
		if line ~= TRACE_LAST then
			TRACE_LAST = line
			local f = io.open ("@WORK@/trace.txt", "a")
			if f then
				f:write (string.format ("tick=%d %s\n", TRACE_TICK, line))
				f:close ()
			end
		end
	end
end
