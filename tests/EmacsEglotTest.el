;;; Emacs's own language client, eglot, against vantle --lsp: open a level's plonket.xml, type
;;; a misspelling, receive the diagnostic, apply the quick fix, find the buffer corrected, and
;;; hover on an <if>. Run by EmacsEglotTest.sh with VANTLE and LEVEL set.
(package-initialize)
(require 'eglot)
(require 'nxml-mode)
(require 'seq)

(defvar vantle (getenv "VANTLE"))
(defvar level (file-name-as-directory (getenv "LEVEL")))

(defun check (ok what)
  (unless ok
    (message "EmacsEglot: %s" what)
    (kill-emacs 1)))

(defun wait-for (pred seconds)
  (let ((end (+ (float-time) seconds)))
    (while (and (not (funcall pred)) (< (float-time) end))
      (accept-process-output nil 0.05))
    (funcall pred)))

(defun diagnostic-saying (part)
  (seq-find (lambda (d) (string-match-p (regexp-quote part) (flymake-diagnostic-text d)))
            (flymake-diagnostics)))

(defun changes-sent ()
  "What eglot sends after an idle moment, sent now."
  (eglot--signal-textDocument/didChange)
  (flymake-start))

(condition-case failure
    (progn
      (setq eglot-sync-connect t)
      (add-hook 'project-find-functions (lambda (_dir) (cons 'transient level)))
      (add-to-list 'eglot-server-programs `((nxml-mode text-mode) . (,vantle "--lsp")))
      (find-file (concat level "plonket.xml"))
      (nxml-mode)
      (eglot-ensure)
      (run-hooks 'post-command-hook)
      (check (wait-for #'eglot-current-server 30) "eglot did not connect")
      (check (wait-for (lambda () (diagnostic-saying "never stops")) 30) "no verdict on the root")

      (goto-char (point-min))
      (search-forward "Direction=\"Left\"")
      (let ((line (line-number-at-pos))
            (before (buffer-substring (line-beginning-position) (line-end-position))))
        (replace-match "Direction=\"Lfet\"")
        (changes-sent)
        (check (wait-for (lambda () (diagnostic-saying "did you mean \"Left\"")) 30)
               "no warning for the misspelt direction")
        (let* ((d (diagnostic-saying "did you mean \"Left\""))
               (actions (jsonrpc-request
                         (eglot-current-server) :textDocument/codeAction
                         (list :textDocument (eglot--TextDocumentIdentifier)
                               :range (list :start (eglot--pos-to-lsp-position (flymake-diagnostic-beg d))
                                            :end (eglot--pos-to-lsp-position (flymake-diagnostic-end d)))
                               :context (list :diagnostics [])))))
          (check (= (line-number-at-pos (flymake-diagnostic-beg d)) line)
                 "the warning is not on the line of <properties")
          (check (= (length actions) 1) (format "not one quick fix but %d" (length actions)))
          (eglot--apply-workspace-edit (plist-get (aref actions 0) :edit)))
        (goto-char (point-min))
        (forward-line (1- line))
        (check (equal (buffer-substring (line-beginning-position) (line-end-position)) before)
               "the quick fix did not give the line back"))

      (changes-sent)
      (goto-char (point-min))
      (search-forward "<if")
      (backward-char 1)
      (let* ((hover (jsonrpc-request (eglot-current-server) :textDocument/hover
                                     (eglot--TextDocumentPositionParams)))
             (words (plist-get (plist-get hover :contents) :value)))
        (check (and words (string-match-p (regexp-quote (concat "first matches at pass " (getenv "FIRST_MATCH")))
                                          words))
               (format "the hover does not say when the if first matches: %s" words)))
      (message "EmacsEglot: diagnostic, quick fix and hover as eglot sees them")
      (kill-emacs 0))
  (error (message "EmacsEglot: %S" failure)
         (kill-emacs 1)))
