-- The request and the answer of one CGI run.
local M = { getenv = os.getenv }

local PIECE_BYTES = 8192

local status, headers = "200 OK", {}

function M.status(code, reason) status = code .. " " .. reason end
function M.header(name, value) headers[name] = value end

-- The first call sends the headers.
function M.write(text)
  if headers then
    headers["Content-Type"] = headers["Content-Type"] or "text/html; charset=utf-8"
    headers["X-Content-Type-Options"] = "nosniff"
    headers["X-Frame-Options"] = "SAMEORIGIN"
    io.write("Status: ", status, "\r\n")
    for name, value in pairs(headers) do io.write(name, ": ", value, "\r\n") end
    io.write("\r\n")
    headers = nil
  end
  io.write(text)
end

function M.redirect(url)
  M.status(302, "Found")
  M.header("Location", url)
  M.write("")
end

-- A function that gives the request's body piece by piece, and then nothing.
function M.source()
  local left = tonumber(M.getenv("CONTENT_LENGTH") or "") or 0
  return function()
    local piece = left > 0 and io.read(math.min(left, PIECE_BYTES)) or nil
    left = left - #(piece or "")
    return piece
  end
end

-- The fields of a small posted form without files. This uses up the body.
function M.form()
  local fields = {}
  for name, value in (M.source()() or ""):gmatch("([^&=]+)=([^&]*)") do
    fields[name] = value:gsub("%+", " "):gsub("%%(%x%x)", function(digits)
      return string.char(tonumber(digits, 16))
    end)
  end
  return fields
end

return M
