# MASTERS in the performance suite: the vendor screen retrieves the first vendor,
# steps with F4 through every vendor to the end of the file, then adds, rewrites and
# deletes one vendor (so the company is left as it was); beside one sqlite3 query
# that reads every vendor in key order. Its time is counted per F4 step.

items=$(sqlite3 "$dir/c/AP/DEMO/RECORDS.DB" 'SELECT count(*) FROM f_VENDOR')
per='step with F4'
keys="R<F10>$(awk -v n="$items" 'BEGIN { for (i = 0; i < n; i++) printf "<F4>" }')"
keys+='<F2>A99999<Enter>NEW<F10><Enter>NEWER<F10><Shift-F2>y<Esc>'

query='SELECT count(*), sum(length(rec)) FROM (SELECT rec FROM f_VENDOR ORDER BY k0);'
