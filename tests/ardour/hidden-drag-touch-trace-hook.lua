ardour {
	["type"]    = "EditorHook",
	name        = "Quillmarsh touch trace",
	description = "Every 100 ms (LuaTimerDS) appends the Quillmarsh threshold's touch state and value to @WORK@/trace.txt, when it or the phase in @WORK@/phase changed",
}
-- Installed by hidden-drag-touch.sh (which replaces @WORK@ with its work
-- folder) as an Action Hook in the private config's ui_scripts (see
-- hidden-drag-touch-make-hook.lua).

function signals ()
	return LuaSignal.Set():add ({[LuaSignal.LuaTimerDS] = true})
end

function factory ()
	return function (signal, ref, ...)
		TRACE_TICK = (TRACE_TICK or 0) + 1
		local pf = io.open ("@WORK@/phase")
		local phase = pf and pf:read ("l") or "-"
		if pf then pf:close () end
		local ok, state = pcall (function ()
			local route = Session:route_by_name ("Track")
			if route:isnil () then return "no-route" end
			for i = 0, 16 do
				local proc = route:nth_plugin (i)
				if proc:isnil () then break end
				if proc:display_name () == "Quillmarsh" then
					local insert = proc:to_insert ()
					local plugin = insert:plugin (0)
					for p = 0, plugin:parameter_count () - 1 do
						if plugin:parameter_label (p) == "Threshold" then
							local ac = insert:to_automatable ():automation_control (
								Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, p), false)
							return string.format ("touching=%s thr_norm=%.4f", tostring (ac:alist ():touching ()), ac:get_value ())
						end
					end
					return "no-threshold"
				end
			end
			return "no-plugin"
		end)
		if not ok then state = "error=" .. tostring (state):gsub ("%s+", "_") end
		local line = "phase=" .. tostring (phase) .. " " .. state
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
