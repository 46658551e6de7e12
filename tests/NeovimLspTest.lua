-- Neovim's own language client (vim.lsp, 0.7 on) against vantle --lsp: open a level's
-- plonket.xml, type a misspelling, receive the diagnostic at its place, apply the quick fix,
-- find the buffer corrected, and hover on an <if> for what the forecast says of it.
-- Run by NeovimLspTest.sh with VANTLE (the program) and LEVEL (a copy of a level) set.
local vantle = os.getenv('VANTLE')
local level = os.getenv('LEVEL')

local function fail(what)
  io.stderr:write('NeovimLsp: ' .. what .. '\n')
  vim.cmd('cquit! 1')
end

local function check(ok, what)
  if not ok then fail(what) end
end

-- Runs f, and fails the test with what went wrong, whatever it is.
local function run(f)
  local ok, why = pcall(f)
  if not ok then fail(tostring(why)) end
end

run(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(level .. '/plonket.xml'))
  local buf = vim.api.nvim_get_current_buf()
  local published = {}  -- the versions of the buffer that diagnostics came for
  local client_id = vim.lsp.start_client({
    name = 'vantle',
    cmd = { vantle, '--lsp' },
    root_dir = level,
    handlers = {
      ['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
        table.insert(published, result.version)
        return vim.lsp.diagnostic.on_publish_diagnostics(err, result, ctx, config)
      end,
    },
  })
  check(client_id ~= nil, 'the client did not start')
  check(vim.lsp.buf_attach_client(buf, client_id), 'the client did not attach')
  local client = vim.lsp.get_client_by_id(client_id)
  check(vim.wait(30000, function() return #published > 0 end, 20), 'no diagnostics for the opened file')

  -- Typed, key by key: on "Left", change the word to "Lfet".
  local line = vim.fn.search('Direction="Left"')
  check(line > 0, 'no Direction="Left" in the level')
  local before = vim.api.nvim_buf_get_lines(buf, line - 1, line, true)[1]
  vim.fn.search('Left', 'c')
  vim.api.nvim_feedkeys('ciwLfet\27', 'xt', false)
  local typed = vim.api.nvim_buf_get_lines(buf, line - 1, line, true)[1]
  check(typed:find('Direction="Lfet"', 1, true), 'the keys did not type: ' .. typed)

  local warning
  check(vim.wait(30000, function()
    for _, d in ipairs(vim.diagnostic.get(buf)) do
      if d.message:find('did you mean "Left"?', 1, true) then
        warning = d
        return true
      end
    end
    return false
  end, 20), 'no warning for the misspelt direction')
  local column = before:find('Direction=', 1, true) - 1
  check(warning.lnum == line - 1 and warning.col == column,
        ('the warning is at %d:%d, not at Direction= (%d:%d)'):format(warning.lnum, warning.col, line - 1, column))
  check(warning.severity == vim.diagnostic.severity.WARN, 'the warning is not a warning')

  -- The quick fix, as the client asks for it and applies it.
  local params = vim.lsp.util.make_range_params()
  params.range = { start = { line = warning.lnum, character = warning.col },
                   ['end'] = { line = warning.end_lnum, character = warning.end_col } }
  params.context = { diagnostics = { { range = params.range, message = warning.message } } }
  local answers = vim.lsp.buf_request_sync(buf, 'textDocument/codeAction', params, 30000)
  local actions = answers and answers[client_id] and answers[client_id].result or {}
  check(#actions == 1, 'not one quick fix but ' .. #actions)
  vim.lsp.util.apply_workspace_edit(actions[1].edit, client.offset_encoding)
  local fixed = vim.api.nvim_buf_get_lines(buf, line - 1, line, true)[1]
  check(fixed == before, 'the fix gave "' .. fixed .. '", not "' .. before .. '"')

  -- After the fix, the diagnostics lose the warning.
  check(vim.wait(30000, function()
    for _, d in ipairs(vim.diagnostic.get(buf)) do
      if d.message:find('did you mean', 1, true) then return false end
    end
    return true
  end, 20), 'the warning stayed after the fix')

  -- Hover on the if: the decision log's words and the forecast's passes.
  local ifLine = vim.fn.search('<if ')
  check(ifLine > 0, 'no <if in the level')
  local ifText = vim.api.nvim_buf_get_lines(buf, ifLine - 1, ifLine, true)[1]
  vim.api.nvim_win_set_cursor(0, { ifLine, (ifText:find('<if', 1, true)) })
  local hovers = vim.lsp.buf_request_sync(buf, 'textDocument/hover',
                                          vim.lsp.util.make_position_params(), 30000)
  local hover = hovers and hovers[client_id] and hovers[client_id].result
  check(hover ~= nil, 'no hover over the <if>')
  local words = hover.contents.value
  for _, wanted in ipairs({ 'runs at every cell crossing', 'first matches at pass ' .. os.getenv('FIRST_MATCH'),
                            'looks at the cell ahead' }) do
    check(words:find(wanted, 1, true), 'the hover does not say "' .. wanted .. '": ' .. words)
  end

  vim.lsp.stop_client(client_id)
  vim.wait(10000, function() return vim.lsp.get_client_by_id(client_id) == nil end, 20)
  io.stdout:write('NeovimLsp: diagnostic, quick fix and hover as the client sees them\n')
  vim.cmd('qall!')
end)
