import {
  AreaKpiTile,
  AreaStatusBadge,
  RegisterTable,
  TableCell,
  formatAreaDate,
  formatClockTime,
  matchesSearch,
} from "../operations/area-shared";
import type { AttendanceData } from "../operations/operations-schemas";

export function AttendanceView({ data, search }: { data: AttendanceData; search: string }) {
  const { employees, attendance } = data.bootstrap;
  const present = attendance.filter((record) => record.status === "PRESENT").length;
  const departmentOf = (record: (typeof attendance)[number]) =>
    record.employee.department?.name ??
    employees.find((employee) => employee.id === record.employee.id)?.department.name ??
    "Unassigned";
  const rows = attendance.filter((record) =>
    matchesSearch(
      `${record.employee.firstName} ${record.employee.lastName} ${record.employee.employeeNumber} ${record.status}`,
      search,
    ),
  );
  return (
    <div className="flex flex-col gap-4">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <AreaKpiTile label="Employees" value={employees.length} />
        <AreaKpiTile label="Attendance records" value={attendance.length} />
        <AreaKpiTile label="Present records" value={present} />
      </div>
      <RegisterTable
        label="Attendance records"
        headings={["Employee", "Department", "Work date", "Clock in", "Status"]}
        rowCount={rows.length}
        emptyText="No attendance records match."
      >
        {rows.map((record) => (
          <tr key={record.id}>
            <TableCell>
              <p className="font-medium">
                <bdi>{record.employee.firstName}</bdi> <bdi>{record.employee.lastName}</bdi>
              </p>
              <p className="text-xs text-muted-foreground">{record.employee.employeeNumber}</p>
            </TableCell>
            <TableCell>{departmentOf(record)}</TableCell>
            <TableCell>{formatAreaDate(record.workDate)}</TableCell>
            <TableCell className="tabular-nums">{formatClockTime(record.clockInAt)}</TableCell>
            <TableCell>
              <AreaStatusBadge value={record.status} />
            </TableCell>
          </tr>
        ))}
      </RegisterTable>
    </div>
  );
}
