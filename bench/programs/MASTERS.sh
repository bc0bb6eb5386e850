# MASTERS in the performance suite: the vendor screen retrieves the first vendor,
# steps with F4 through every vendor to the end of the file, then adds, rewrites and
# deletes one vendor (so the company is left as it was); beside the SQL that reads
# every vendor of the plain table in key order. Its time is counted per F4 step; no
# bound is set for it, an operator's screen being its measure.

items=$(sqlite3 "$dir/plain.db" 'SELECT count(*) FROM vendor')
per='step with F4'
keys="R<F10>$(awk -v n="$items" 'BEGIN { for (i = 0; i < n; i++) printf "<F4>" }')"
keys+='<F2>A99999<Enter>NEW<F10><Enter>NEWER<F10><Shift-F2>y<Esc>'

plain='SELECT count(*), sum(length(name || address1 || address2 || city)) FROM (SELECT * FROM vendor ORDER BY vendor_key);'
